#pragma once

#include <QPushButton>
#include <QString>

// A push button whose on/off state is shown only through one of two complete
// style sheets read from the resources. Nothing is applied until the first
// state change: the application style sheet gives the first look.
class ImageButton : public QPushButton {
    Q_OBJECT

public:
    ImageButton(QWidget *parent, const QString &onStyleFile, const QString &offStyleFile);

    bool state() const { return m_state; }
    // notify true emits valueChanged() as a user edit would; false only
    // changes what is shown. Setting the current state does nothing.
    void setState(bool on, bool notify);

signals:
    void valueChanged();

public slots:
    // Connected in the constructor, before any owner's handler, so an owner's
    // clicked() handler always sees the toggled state.
    void OnClicked();

protected:
    void applyStyle();
    // The state is ours alone: a click must not toggle the checked flag too.
    void nextCheckState() override { }

    QString onStyle;
    QString offStyle;

private:
    bool m_state = false;
};
