#pragma once

#include <QFrame>

namespace Ui {
class PresetFrame;
}

// The row of preset buttons under the band editors. It only forwards the
// clicks; the parameter frame knows what each preset means for its bank.
class PresetFrame : public QFrame {
    Q_OBJECT

public:
    explicit PresetFrame(QWidget *parent = nullptr);
    ~PresetFrame() override;

signals:
    void gameButtonClicked();
    void movieButtonClicked();
    void musicButtonClicked();
    void flatButtonClicked();
    void saveButtonClicked();
    void recallButtonClicked();

private slots:
    void on_gameBtn_clicked();
    void on_movieBtn_clicked();
    void on_musicBtn_clicked();
    void on_flatBtn_clicked();
    void on_saveBtn_clicked();
    void on_recallBtn_clicked();

protected:
    void changeEvent(QEvent *event) override;

private:
    Ui::PresetFrame *ui;
};
