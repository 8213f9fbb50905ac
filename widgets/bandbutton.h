#pragma once

#include <QPushButton>
#include <QString>

// A numbered equalizer band button. Its two style sheets are templates whose
// image URL carries a "%d" for the band number 1 to 10.
class BandButton : public QPushButton {
    Q_OBJECT

public:
    explicit BandButton(QWidget *parent = nullptr);

    bool state() const { return m_state; }
    // -1 until setBand() assigns a number; clicks are ignored until then.
    int band() const { return m_band; }

    // Numbers outside 1 to 10 are ignored. Emits nothing.
    void setBand(int band, bool on);
    // Restyles even when the state is unchanged; notify true emits
    // valueChanged() as a user click would.
    void setState(bool on, bool notify);

signals:
    void valueChanged();

public slots:
    void onClicked();

protected:
    // The state is ours alone: a click must not toggle the checked flag too.
    void nextCheckState() override { }

private:
    void applyStyle();

    QString onStyle;
    QString offStyle;
    bool m_state = false;
    int m_band = -1;
    // The unformatted templates, kept so a second setBand() still finds "%d".
    QString m_onTemplate;
    QString m_offTemplate;
};
