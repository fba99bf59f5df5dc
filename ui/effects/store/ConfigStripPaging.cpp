/*
 * Keeps cell count, page count and current page in step as cells come and go; the bool results
 * tell the caller whether the shown page changed.
 */
#include "ui/effects/store/ConfigStripPaging.h"

int ConfigStripPaging::pagesFor(int cells)
{
    const int pages = (cells + kCellsPerPage - 1) / kCellsPerPage;
    return pages < 1 ? 1 : pages;
}

void ConfigStripPaging::load(int cells)
{
    m_cells = cells;
    m_pageCount = pagesFor(cells);
    m_labelShown = true;
}

bool ConfigStripPaging::add()
{
    const int n = m_cells;
    m_cells = n + 1;
    // The sixth cell gives 6 / 5 = 1 with remainder 1, so page 2 opens; the fifth leaves remainder
    // 0 and still fits page 1.
    if ((n + 1) / kCellsPerPage == m_pageCount && (n + 1) % kCellsPerPage != 0) {
        ++m_pageCount;
        m_labelShown = true;
    }
    if (m_pageCount != m_currentPage) {
        m_currentPage = m_pageCount;
        m_labelShown = true;
        return true;
    }
    return false;
}

bool ConfigStripPaging::remove()
{
    if (m_cells > 0)
        --m_cells;
    m_pageCount = pagesFor(m_cells);
    m_labelShown = true;
    if (m_pageCount < m_currentPage) {
        m_currentPage = m_pageCount;
        return true;
    }
    return false;
}

bool ConfigStripPaging::left(int x)
{
    if (x == 0 || m_currentPage == 1)
        return false;
    --m_currentPage;
    m_labelShown = true;
    return true;
}

bool ConfigStripPaging::right(int x, int gridWidth)
{
    if (kPageWidth - x >= gridWidth || m_currentPage == m_pageCount)
        return false;
    ++m_currentPage;
    m_labelShown = true;
    return true;
}

void ConfigStripPaging::showColumn(int column)
{
    // Columns count from 0: column 4 gives 9 / 5 = 1, column 5 gives 10 / 5 = 2.
    m_currentPage = (column + 1 + kCellsPerPage - 1) / kCellsPerPage;
    m_labelShown = true;
}
