#pragma once

#include <QTableView>

class OVFastReplyTableViewDelegate;

// The plain two-column list of quick replies: one selected row, the text
// column edited in place.
class OVFastReplyTableView : public QTableView {
    Q_OBJECT
public:
    explicit OVFastReplyTableView(QWidget* parent = nullptr);
    ~OVFastReplyTableView() override;
    OVFastReplyTableViewDelegate* replyDelegate() const { return m_delegate; }

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    OVFastReplyTableViewDelegate* m_delegate = nullptr;
};
