#include "widgets/bandbutton.h"

#include "widgets/resourceloader.h"

#include <QByteArray>

namespace {

// Substitutes the band number for every "%d" ("%%" stands for a percent
// sign). Done by hand rather than through printf so that a stray conversion
// in a style file cannot read arguments that are not there.
QString formatTemplate(const QString &styleTemplate, int band)
{
    const QByteArray in = styleTemplate.toLatin1();
    const QByteArray number = QByteArray::number(band);
    QByteArray out;
    out.reserve(in.size() + 4);
    for (int i = 0; i < in.size(); ++i) {
        if (in.at(i) == '%' && i + 1 < in.size()) {
            if (in.at(i + 1) == 'd') {
                out.append(number);
                ++i;
                continue;
            }
            if (in.at(i + 1) == '%') {
                out.append('%');
                ++i;
                continue;
            }
        }
        out.append(in.at(i));
    }
    return QString::fromUtf8(out);
}

} // namespace

BandButton::BandButton(QWidget *parent)
    : QPushButton(parent)
{
    loadTextFile(QStringLiteral(":/qss/band_on.qss"), &m_onTemplate);
    loadTextFile(QStringLiteral(":/qss/band_off.qss"), &m_offTemplate);
    onStyle = m_onTemplate;
    // Checkable only so that assistive technology announces on and off.
    setCheckable(true);
    // Enter acts like Space, in the main window as in dialogs.
    setAutoDefault(true);
    offStyle = m_offTemplate;
    connect(this, &QPushButton::clicked, this, &BandButton::onClicked);
}

void BandButton::setBand(int band, bool on)
{
    if (band < 1 || band > 10)
        return;
    m_band = band;
    onStyle = formatTemplate(m_onTemplate, band);
    offStyle = formatTemplate(m_offTemplate, band);
    m_state = on;
    applyStyle();
}

void BandButton::setState(bool on, bool notify)
{
    m_state = on;
    applyStyle();
    if (notify)
        emit valueChanged();
}

void BandButton::onClicked()
{
    if (m_band == -1)
        return;
    m_state = !m_state;
    applyStyle();
    emit valueChanged();
}

void BandButton::applyStyle()
{
    setStyleSheet(m_state ? onStyle : offStyle);
    setChecked(m_state);
}
