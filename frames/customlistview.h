#pragma once

#include <QFrame>
#include <QString>

class CustomMenu;
class QListView;
class QStandardItemModel;

// The popup list of the three preset names, with a fixed-name header that
// lies over the preset bar's own name field.
class CustomListView : public QFrame {
    Q_OBJECT

public:
    explicit CustomListView(QWidget *parent = nullptr);

    int currentIndex() const { return current; }
    // Empty when the row holds no text.
    QString currentText() const;
    QString text(int row) const;
    int rowCount() const { return count; }
    // 0 when i is a row (it becomes current), -1 otherwise.
    int setCurrentIndex(int i);
    // Offers a stored preset name: -1 once every row was filled, 0 otherwise
    // (a name already listed changes nothing).
    int addName(const QString &name);
    // -1 for an empty name or one that another row holds.
    int renameCurrent(const QString &name);

    QListView *view() const { return listView; }
    CustomMenu *headerMenu() const { return header; }

signals:
    // Escape closed the list without a choice.
    void dismissed();

public slots:
    void onClicked();

protected:
    // Escape closes the list without choosing.
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Whether a row other than skippedRow holds name.
    bool isListed(const QString &name, int skippedRow = -1) const;

    QStandardItemModel *model;
    QListView *listView;
    CustomMenu *header;
    int current = 0;
    int fillIndex = 0;
    static constexpr int count = 3;
};
