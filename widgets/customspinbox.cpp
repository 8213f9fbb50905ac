#include "widgets/customspinbox.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>

#include <cmath>

namespace {

// 45 px rather than 42: five digits at 14 px ("20000") need about 39 px plus
// the line edit's own 2 px margins; the arrows still begin at 46.
constexpr int FieldWidth = 45;

// Tolerance for the arrow bound check: a step that lands on the bound must
// not be refused because of binary rounding (11.9 + 0.1 > 12).
bool exceeds(double candidate, double bound, double step)
{
    return candidate - bound > 1e-9 * std::max(1.0, std::fabs(step));
}

bool isDigits(const QString &text, int from)
{
    for (int i = from; i < text.size(); ++i) {
        if (!text.at(i).isDigit() || text.at(i).unicode() > 127)
            return false;
    }
    return true;
}

} // namespace

CustomSpinBox::CustomSpinBox(QWidget *parent)
    : QFrame(parent)
    , valueEdit(new QLineEdit(this))
    , upButton(new QPushButton(this))
    , downButton(new QPushButton(this))
{
    // The application style sheet addresses the field by this name.
    valueEdit->setObjectName(QStringLiteral("valueEdit"));
    upButton->setObjectName(QStringLiteral("upButton"));
    downButton->setObjectName(QStringLiteral("downButton"));

    valueEdit->setGeometry(0, 7, FieldWidth, 26);
    valueEdit->setAlignment(Qt::AlignCenter);
    upButton->setGeometry(46, 5, 16, 14);
    upButton->setStyleSheet(
        QStringLiteral("border-image: none;\nborder-image: url(:/image/up.png);"));
    downButton->setGeometry(46, 22, 16, 14);
    downButton->setStyleSheet(
        QStringLiteral("border-image: none;\nborder-image: url(:/image/down.png);"));
    upButton->setFocusPolicy(Qt::NoFocus);
    downButton->setFocusPolicy(Qt::NoFocus);
    valueEdit->setEnabled(!m_readOnly);
    // Tab reaches the field; the arrows are for the mouse, the arrow keys
    // step from the keyboard.
    setFocusProxy(valueEdit);
    valueEdit->installEventFilter(this);
    retranslate();

    connect(upButton, &QPushButton::clicked, this, &CustomSpinBox::onUpClicked);
    connect(downButton, &QPushButton::clicked, this, &CustomSpinBox::onDownClicked);
    connect(valueEdit, &QLineEdit::textChanged, this, &CustomSpinBox::onTextChanged);
    connect(valueEdit, &QLineEdit::textEdited, this, &CustomSpinBox::onTextEdited);
    connect(valueEdit, &QLineEdit::editingFinished, this, &CustomSpinBox::onEditingFinished);
}

QString CustomSpinBox::text() const
{
    return valueEdit->text();
}

void CustomSpinBox::setDecimals(int decimals)
{
    if (decimals >= 0)
        m_decimals = decimals;
}

void CustomSpinBox::setRange(double minimum, double maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
}

void CustomSpinBox::setSingleStep(double step)
{
    m_step = step;
}

void CustomSpinBox::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    valueEdit->setEnabled(!readOnly);
}

void CustomSpinBox::setValue(double v, bool acceptText)
{
    if (v < m_minimum || v > m_maximum)
        return;
    m_value = v;
    refreshText(acceptText);
}

void CustomSpinBox::setText(const QString &text)
{
    valueEdit->setText(text);
}

void CustomSpinBox::refreshText(bool accept)
{
    acceptText = accept;
    const QString text = m_decimals == 0
        ? QString::number(static_cast<qlonglong>(std::trunc(m_value)))
        : QString::number(m_value, 'f', m_decimals);
    if (valueEdit->text() == text) {
        // The line edit stays silent when the text does not change; a
        // notifying refresh must still be taken as a value, as an edit would.
        onTextChanged(text);
        return;
    }
    valueEdit->setText(text);
}

void CustomSpinBox::applyText(const QString &text)
{
    bool ok = false;
    double parsed = text.toDouble(&ok);
    if (!ok)
        parsed = 0.0;
    if (parsed >= m_minimum && parsed <= m_maximum) {
        m_value = parsed;
        // An empty or lone "-" counts as 0; show the number actually taken.
        if (!ok)
            refreshText(false);
    } else {
        refreshText(false);
    }
    emit valueChanged();
}

void CustomSpinBox::onUpClicked()
{
    if (m_readOnly)
        return;
    const double next = m_value + m_step;
    if (exceeds(next, m_maximum, m_step))
        return;
    m_value = next;
    refreshText(true);
}

void CustomSpinBox::onDownClicked()
{
    if (m_readOnly)
        return;
    const double next = m_value - m_step;
    if (exceeds(m_minimum, next, m_step))
        return;
    m_value = next;
    refreshText(true);
}

void CustomSpinBox::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QFrame::changeEvent(event);
}

void CustomSpinBox::retranslate()
{
    upButton->setToolTip(tr("Up"));
    upButton->setAccessibleName(tr("Up"));
    downButton->setToolTip(tr("Down"));
    downButton->setAccessibleName(tr("Down"));
}

bool CustomSpinBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != valueEdit || event->type() != QEvent::KeyPress)
        return QFrame::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_Up && key != Qt::Key_Down)
        return QFrame::eventFilter(watched, event);
    // A number typed and not yet finished is taken first, so the step starts
    // from what the field shows.
    if (valueEdit->isModified())
        onEditingFinished();
    if (key == Qt::Key_Up)
        onUpClicked();
    else
        onDownClicked();
    return true;
}

void CustomSpinBox::onTextChanged(const QString &strValue)
{
    if (acceptText)
        applyText(strValue);
}

void CustomSpinBox::onEditingFinished()
{
    acceptText = true;
    applyText(valueEdit->text());
}

void CustomSpinBox::dropLastCharacter(const QString &text)
{
    valueEdit->setText(text.left(text.size() - 1));
}

void CustomSpinBox::onTextEdited(const QString &strValue)
{
    // Typed text becomes a value only when editing finishes.
    acceptText = false;
    if (strValue.isEmpty())
        return;

    const QStringList parts = strValue.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (parts.size() > 2) {
        valueEdit->setText(parts.at(0) + QLatin1Char('.') + parts.at(1));
        return;
    }
    for (int i = 0; i < parts.size(); ++i) {
        const int from = (i == 0 && parts.at(0).startsWith(QLatin1Char('-'))) ? 1 : 0;
        if (!isDigits(parts.at(i), from)) {
            dropLastCharacter(strValue);
            return;
        }
    }

    QString text = strValue;
    if (m_decimals == 0) {
        if (parts.size() == 2) {
            text = parts.at(0);
            valueEdit->setText(text);
        }
        // Read as a double so a long run of digits cannot overflow the check.
        if (std::trunc(text.toDouble()) > std::round(m_maximum))
            dropLastCharacter(text);
    } else {
        if (parts.size() == 2 && parts.at(1).size() > m_decimals) {
            text = parts.at(0) + QLatin1Char('.') + parts.at(1).left(m_decimals);
            valueEdit->setText(text);
        }
        if (text.toDouble() > m_maximum)
            dropLastCharacter(text);
    }
}
