// Renders every widget of the kit in its states, the quit and update dialogs
// and the round progress bar to PNG files, on the application's style sheet and font, so the
// look can be checked without a device or a display.
//
//   renderwidgets [output-folder]

#include "widgets/bandbutton.h"
#include "widgets/customcombobox.h"
#include "widgets/customspinbox.h"
#include "widgets/dimbutton.h"
#include "widgets/eqbutton.h"
#include "widgets/funcbutton.h"
#include "widgets/qroundprogressbar.h"
#include "widgets/quitdialog.h"
#include "widgets/resourceloader.h"
#include "widgets/setbutton.h"
#include "widgets/sidebutton.h"
#include "widgets/switchbutton.h"
#include "widgets/sysbutton.h"

#include "resources/resources.h"
#include "update/updatedialog.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QMenu>
#include <QPainter>
#include <QTextStream>

#include <functional>
#include <vector>

namespace {

// PanelColour is the same colour as the panel style sheet's #0B1623, so themed widgets blend into
// the shot's background.
const QColor PanelColour(0x0B, 0x16, 0x23);
const QColor TextColour(173, 201, 225);
const QColor AccentColour(9, 198, 227);

// Each saved picture is kept in memory so the contact sheet can be assembled at the end, in save
// order.
struct Shot {
    QString name;
    QImage image;
};

class Renderer {
public:
    explicit Renderer(const QString &folder)
        : m_folder(folder)
    {
    }

    // Lays the widgets made by `fill` on a panel of the window colour, grabs
    // it and saves it as <name>.png.
    void shot(
        const QString &name, const QSize &size, const std::function<void(QWidget *panel)> &fill)
    {
        // The panel lives on the stack. The widgets that `fill` creates are its children, so Qt's
        // parent ownership deletes them when shot returns.
        QWidget panel;
        panel.setObjectName(QStringLiteral("panel"));
        // Without WA_StyledBackground, a plain QWidget does not paint the style sheet's
        // background-color.
        panel.setAttribute(Qt::WA_StyledBackground);
        panel.setStyleSheet(QStringLiteral("#panel{background-color: #0B1623;}"));
        panel.resize(size);
        fill(&panel);
        panel.show();
        // Lets the show, polish and layout events run so that grab() captures the finished look.
        QCoreApplication::processEvents();
        save(name, panel.grab().toImage());
    }

    void save(const QString &name, const QImage &image)
    {
        const QString path = m_folder.filePath(name + QStringLiteral(".png"));
        // A failed write is only reported. The shot is still recorded, the run continues, and the
        // exit code stays 0.
        if (!image.save(path))
            QTextStream(stderr) << "cannot write " << path << '\n';
        m_shots.push_back({ name, image });
    }

    // Every shot with its name under it, in one picture for a quick look.
    void saveContactSheet()
    {
        // Three columns of 420 px. Each row is as tall as its tallest image plus the 18 px label
        // and 10 px of padding. For example, five shots give two rows (0–2 and 3–4) on a sheet
        // 3·420+10 = 1270 px wide.
        const int columns = 3;
        const int cellW = 420, labelH = 18, pad = 10;
        std::vector<int> rowHeights;
        for (size_t i = 0; i < m_shots.size(); ++i) {
            const size_t row = i / columns;
            if (rowHeights.size() <= row)
                rowHeights.push_back(0);
            rowHeights[row] = std::max(rowHeights[row], m_shots[i].image.height() + labelH + pad);
        }
        int height = pad;
        for (int h : rowHeights)
            height += h;
        QImage sheet(columns * cellW + pad, height, QImage::Format_ARGB32_Premultiplied);
        sheet.fill(QColor(40, 44, 52));
        QPainter p(&sheet);
        p.setPen(Qt::white);
        int y = pad;
        for (size_t row = 0; row < rowHeights.size(); ++row) {
            for (int c = 0; c < columns; ++c) {
                const size_t i = row * columns + c;
                // Stops at the end of a partly filled last row.
                if (i >= m_shots.size())
                    break;
                const int x = pad + c * cellW;
                p.drawText(x, y + 12, m_shots[i].name);
                p.drawImage(x, y + labelH, m_shots[i].image);
            }
            y += rowHeights[row];
        }
        p.end();
        // A failure to save the contact sheet is not reported.
        sheet.save(m_folder.filePath(QStringLiteral("contact-sheet.png")));
    }

private:
    QDir m_folder;
    std::vector<Shot> m_shots;
};

// Draws three buttons side by side: the first as constructed, the second switched on and then off
// so the off look comes from a real transition, and the third on. The panel width is three buttons
// plus four 10 px gaps.
template <typename Button>
void stateButtons(Renderer &r, const QString &name, const QSize &buttonSize)
{
    r.shot(name, QSize(buttonSize.width() * 3 + 40, buttonSize.height() + 20), [&](QWidget *panel) {
        // Left: the first look from the application sheet; then off and on.
        for (int i = 0; i < 3; ++i) {
            auto *b = new Button(panel);
            b->setGeometry(
                10 + i * (buttonSize.width() + 10), 10, buttonSize.width(), buttonSize.height());
            if (i == 2)
                b->setState(true, false);
            else if (i == 1) {
                b->setState(true, false);
                b->setState(false, false);
            }
        }
    });
}

void renderButtons(Renderer &r)
{
    stateButtons<SwitchButton>(r, QStringLiteral("switchbutton"), QSize(66, 36));
    // The same widget at the larger size used elsewhere, so both scales are checked.
    stateButtons<SwitchButton>(r, QStringLiteral("switchbutton-k8"), QSize(77, 49));
    stateButtons<SideButton>(r, QStringLiteral("sidebutton"), QSize(44, 44));
    stateButtons<DimButton>(r, QStringLiteral("dimbutton"), QSize(44, 44));
    stateButtons<SetButton>(r, QStringLiteral("setbutton"), QSize(54, 54));

    r.shot(QStringLiteral("eqbutton"), QSize(100, 45), [](QWidget *panel) {
        auto *off = new EqButton(panel);
        off->setGeometry(10, 10, 30, 25);
        auto *on = new EqButton(panel);
        on->setGeometry(55, 10, 30, 25);
        // Calls the timer slot once directly, so the second button shows the state that slot
        // leaves it in without waiting for a timer.
        on->slotTimerTimeout();
    });

    // Ten bands in two rows on a 40 px pitch (30 px buttons, 10 px gaps), giving 10·40+10 = 410
    // px. The lower row passes true as setBand's second argument.
    r.shot(QStringLiteral("bandbuttons"), QSize(10 * 40 + 10, 90), [](QWidget *panel) {
        for (int band = 1; band <= 10; ++band) {
            for (int row = 0; row < 2; ++row) {
                auto *b = new BandButton(panel);
                b->setGeometry(10 + (band - 1) * 40, 10 + row * 40, 30, 30);
                b->setBand(band, row == 1);
            }
        }
    });

    // The object names select each button's picture rules in the application sheet. Eleven names
    // in four columns fill three rows (i / 4 runs from 0 to 2), which matches the panel height of
    // 3·44+10.
    const QStringList funcNames { "useBtn", "saveBtn", "cancelBtn", "defaultBtn", "gameBtn",
        "movieBtn", "musicBtn", "flatBtn", "recallBtn", "updateBtn", "languageBtn" };
    r.shot(QStringLiteral("funcbuttons"), QSize(4 * 82 + 10, 3 * 44 + 10), [&](QWidget *panel) {
        for (int i = 0; i < funcNames.size(); ++i) {
            auto *b = new FuncButton(panel);
            b->setObjectName(funcNames.at(i));
            // As the preset bar sets them; the picture comes from the application sheet.
            b->setStyleSheet(QStringLiteral("border-image: *url();"));
            b->setGeometry(10 + (i % 4) * 82, 10 + (i / 4) * 44, 72, 34);
        }
    });

    r.shot(QStringLiteral("sysbuttons"), QSize(150, 44), [](QWidget *panel) {
        const char *names[] = { "minBtn", "maxBtn", "closeBtn" };
        for (int i = 0; i < 3; ++i) {
            auto *b = new SysButton(panel);
            b->setObjectName(QLatin1String(names[i]));
            b->setGeometry(10 + i * 45, 10, 40, 24);
        }
    });
}

void renderEntries(Renderer &r)
{
    // Gain, frequency and Q boxes as a band editor lays them out: locked, then
    // editable with the widest values each box takes.
    r.shot(QStringLiteral("spinboxes"), QSize(250, 110), [](QWidget *panel) {
        // Row 0 holds typical values and is read-only; row 1 holds the widest values each box
        // takes. Column 1, the frequency, shows no decimals. The ±20000 range admits every value
        // shown.
        const double values[2][3] = { { -3.5, 62, 0.7 }, { -12.0, 20000, 12.0 } };
        for (int col = 0; col < 3; ++col) {
            for (int row = 0; row < 2; ++row) {
                auto *box = new CustomSpinBox(panel);
                box->setGeometry(10 + col * 80, 10 + row * 50, 62, 40);
                box->setDecimals(col == 1 ? 0 : 1);
                box->setRange(-20000, 20000);
                box->setValue(values[row][col], false);
                box->setReadOnly(row == 0);
            }
        }
    });

    // Both boxes hold the codes 0 to 4; the first shows code 0 and the second code 3.
    r.shot(QStringLiteral("comboboxes"), QSize(170, 46), [](QWidget *panel) {
        for (int i = 0; i < 2; ++i) {
            auto *box = new CustomComboBox(panel);
            box->setGeometry(10 + i * 80, 10, 62, 26);
            for (int code = 0; code < 5; ++code)
                box->addItem(code);
            box->setValue(i == 0 ? 0 : 3, false);
        }
    });

    // The popup as it opens under a box.
    CustomComboBox box;
    for (int code = 0; code < 5; ++code)
        box.addItem(code);
    QMenu *menu = box.menu();
    menu->setFixedWidth(64);
    menu->setActiveAction(menu->actions().at(2));
    menu->popup(QPoint(0, 0));
    QCoreApplication::processEvents();
    r.save(QStringLiteral("combobox-menu"), menu->grab().toImage());
    menu->hide();
}

void renderDialog(Renderer &r)
{
    // The first dialog gets extra window flags; the second keeps its defaults, with the message's
    // leading spaces and line break passed as given.
    QuitDialog quit(nullptr, QStringLiteral("Are you sure you want to quit?"));
    quit.setWindowFlags(quit.windowFlags() | Qt::FramelessWindowHint | Qt::WindowTitleHint);
    quit.show();
    QCoreApplication::processEvents();
    r.save(QStringLiteral("quitdialog"), quit.grab().toImage());

    QuitDialog defaults(nullptr,
        QStringLiteral("     Are you sure you want to \r\n overwrite the default settings?"));
    defaults.show();
    QCoreApplication::processEvents();
    r.save(QStringLiteral("quitdialog-defaults"), defaults.grab().toImage());

    // Ready, then with a download running: open and update are dimmed.
    UpdateDialog update(nullptr, nullptr);
    update.show();
    QCoreApplication::processEvents();
    r.save(QStringLiteral("updatedialog"), update.grab().toImage());
    // The same dialog is grabbed again after the state change, so both shots come from one
    // instance.
    update.setUpdateState(UpdateState::Downloading);
    QCoreApplication::processEvents();
    r.save(QStringLiteral("updatedialog-downloading"), update.grab().toImage());
}

void renderProgress(Renderer &r)
{
    // Each case names the output file, the resource picture set on the bar, and the bar's value.
    // Only the loading case is non-zero.
    struct Case {
        const char *name;
        const char *picture;
        double value;
    };
    const Case cases[] = { { "progress-normal", ":/image/normal.png", 0 },
        { "progress-loading", ":/image/loadding.png", 40 },
        { "progress-success", ":/image/success.png", 0 },
        { "progress-fail", ":/image/fail.png", 0 } };

    // As the update dialog sets it up, once at its real size and once enlarged.
    for (const Case &c : cases) {
        // Small bar at x = 10 and large bar at x = 63 (10 + 53). The width is 33+20+132+10 = 195,
        // and the height is 132 plus 20 px of margin.
        r.shot(QLatin1String(c.name), QSize(33 + 20 + 132 + 10, 152), [&](QWidget *panel) {
            for (int i = 0; i < 2; ++i) {
                auto *bar = new QRoundProgressBar(panel);
                const int side = i == 0 ? 33 : 132;
                bar->setGeometry(10 + i * 53, 10, side, side);
                QPalette pal = bar->palette();
                // The palette is set for all three groups, so the bar looks the same whether the
                // panel counts as active, inactive or disabled.
                for (auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
                    pal.setBrush(group, QPalette::Window, QColor(Qt::black));
                    pal.setBrush(group, QPalette::Base, QColor(Qt::white));
                    pal.setBrush(group, QPalette::Highlight, QColor(Qt::green));
                }
                bar->setPalette(pal);
                bar->setDecimals(0);
                bar->setBarStyle(QRoundProgressBar::StyleLine);
                // The line widths scale with the side: 4 px at 33 px and 16 px at 132 px.
                bar->setOutlineWidth(4.0 * side / 33);
                bar->setDataWidth(4.0 * side / 33);
                bar->setValue(c.value);
                bar->clearTextFormat();
                bar->setPixmap(QPixmap(QLatin1String(c.picture)));
            }
        });
    }

    // The panel's own colours: cyan arc on a dark ring.
    r.shot(QStringLiteral("progress-themed"), QSize(3 * 110 + 10, 120), [](QWidget *panel) {
        // The line style gets 8 px outline and data widths and the other two styles get 1 px. Only
        // the pie clears its text format.
        const int styles[] = { QRoundProgressBar::StyleLine, QRoundProgressBar::StyleDonut,
            QRoundProgressBar::StylePie };
        for (int i = 0; i < 3; ++i) {
            auto *bar = new QRoundProgressBar(panel);
            bar->setGeometry(10 + i * 110, 10, 100, 100);
            QPalette pal = bar->palette();
            pal.setBrush(QPalette::Window, PanelColour);
            pal.setBrush(QPalette::Base, QColor(0x1A, 0x2A, 0x3D));
            pal.setBrush(QPalette::Shadow, PanelColour);
            pal.setBrush(QPalette::Highlight, AccentColour);
            pal.setBrush(QPalette::AlternateBase, PanelColour);
            pal.setBrush(QPalette::Text, TextColour);
            bar->setPalette(pal);
            bar->setBarStyle(styles[i]);
            bar->setOutlineWidth(i == 0 ? 8 : 1);
            bar->setDataWidth(i == 0 ? 8 : 1);
            bar->setDecimals(0);
            bar->setValue(65);
            if (i == 2)
                bar->clearTextFormat();
        }
    });
}

} // namespace

int main(int argc, char *argv[])
{
    // Defaults to the offscreen platform unless the caller chose one, so no display is needed.
    // This must run before QApplication is constructed, because the platform is picked then.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The resources must be registered before the style sheet and font are loaded from them.
    initVeltrixResources();

    QString sheet;
    // The sheet and font are optional. If either fails to load, the shots use Qt's defaults and
    // rendering still goes on.
    if (loadTextFile(QStringLiteral(":/qss/stylesheet.qss"), &sheet))
        app.setStyleSheet(sheet);
    QString family;
    if (loadFontFile(QStringLiteral(":/font/SourceHanSansCN-Normal.ttf"), &family))
        app.setFont(QFont(family));

    // mkpath also succeeds when the folder already exists, and it creates any missing parent
    // folders.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    if (!QDir().mkpath(folder)) {
        QTextStream(stderr) << "cannot create " << folder << '\n';
        return 1;
    }
    Renderer r(folder);
    // The call order fixes the order of the shots on the contact sheet.
    renderButtons(r);
    renderEntries(r);
    renderDialog(r);
    renderProgress(r);
    r.saveContactSheet();
    return 0;
}
