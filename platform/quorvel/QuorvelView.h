#pragma once

#include <QTextBrowser>

class QuorvelResources;

// The browser child's view. A page names pictures and style sheets by
// address; a plain text browser would read such names as files of this
// machine. Here every name goes to the host's resource loader, which
// fetches only from the web; without one, nothing a page names is loaded.
// The loader outlives the view (the host owns both and deletes the view first).
class QuorvelView : public QTextBrowser {
    Q_OBJECT
public:
    using QTextBrowser::QTextBrowser;

    void setResources(QuorvelResources* resources);
    QVariant loadResource(int type, const QUrl& name) override;

private:
    QuorvelResources* m_resources = nullptr;
};
