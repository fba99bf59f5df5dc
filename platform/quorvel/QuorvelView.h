#pragma once

#include <QTextBrowser>

// The browser child's view. A page names pictures and style sheets by
// address; a plain text browser would read such names as files of this
// machine, so the view loads nothing a page refers to.
class QuorvelView : public QTextBrowser {
    Q_OBJECT
public:
    using QTextBrowser::QTextBrowser;

    QVariant loadResource(int type, const QUrl& name) override;
};
