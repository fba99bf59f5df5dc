#pragma once

#include <QListView>

class OVButton;
class OVComboBox;
class OVComboBoxItemDelegate;

// The popup list of OVComboBox, with a delete button for the selected item.
class OVComboBoxListView : public QListView {
    Q_OBJECT
public:
    explicit OVComboBoxListView(OVComboBox* parent);

    OVComboBoxItemDelegate* itemDelegateOfList() const { return m_delegate; }
    OVButton* deleteButton() const { return m_deleteButton; }

signals:
    void itemDelete(QString text);

public slots:
    void currentCbxItemChange(int row);
    void deleteSeletedItem();

private:
    OVComboBoxItemDelegate* m_delegate;
    OVButton* m_deleteButton;
};
