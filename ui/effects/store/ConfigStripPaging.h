#pragma once

// The page arithmetic of the configuration strip: five 80-pixel cells to a
// 400-pixel page, page p shown when the grid stands at x = 400 - 400 p. The
// label stays unset until an operation first shows it.
class ConfigStripPaging {
public:
    static constexpr int kCellWidth = 80;
    static constexpr int kPageWidth = 400;
    static constexpr int kCellsPerPage = 5;

    int cells() const { return m_cells; }
    int pageCount() const { return m_pageCount; }
    int currentPage() const { return m_currentPage; }
    bool labelShown() const { return m_labelShown; }

    static int columnsFor(int cells) { return cells > kCellsPerPage ? cells : kCellsPerPage; }
    static int gridWidthFor(int cells) { return kCellWidth * columnsFor(cells); }
    static int gridX(int page) { return kPageWidth - kPageWidth * page; }
    static int pagesFor(int cells);

    // The strip filled at start with this many cells (a non-empty list).
    void load(int cells);
    // One cell appended; true when the strip must slide to the current page.
    bool add();
    // One cell removed; true when the current page moved back.
    bool remove();
    // The arrows, with the grid's present x and width; true when the page changed.
    bool left(int gridX);
    bool right(int gridX, int gridWidth);
    // The configuration in this column selected at start: its page is shown.
    void showColumn(int column);

private:
    int m_cells = 0;
    int m_pageCount = 1;
    int m_currentPage = 1;
    bool m_labelShown = false;
};
