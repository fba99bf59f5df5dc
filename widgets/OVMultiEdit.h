#pragma once

#include <QColor>
#include <QFont>
#include <QPlainTextEdit>

class QMenu;

// The caption editor: a transparent plain-text edit with its own rounded
// frame, the kit's context menu, and no control characters in its text.
class OVMultiEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit OVMultiEdit(QWidget* parent = nullptr);

    void setRichPaste(bool on) { m_richPaste = on; }
    void setTextFont(const QFont& font);
    void setTextColor(const QColor& color);
    void setFrameOnHoverOnly(bool on);
    void setNoFrame(bool on);
    void setFillColor(const QColor& color);

    // The menu the context-menu event shows; the caller owns it.
    virtual QMenu* createContextMenu();

public slots:
    void resetContent();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    QMimeData* createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    bool m_richPaste = true;
    QFont m_textFont;
    QColor m_textColor = Qt::black;
    bool m_frameOnHoverOnly = false;
    bool m_noFrame = false;
    int m_radius = 2;
    QColor m_fill = QColor(255, 255, 255);
};
