/*
 * Lists every generated picture. pictureCatalogue returns Picture entries that hold a file name, a
 * size, a note naming the widget that shows the picture, and one or two painters. add stores a
 * single painter and leaves the second empty. addWorded turns a painter that takes a bool into an
 * English and a Chinese painter. The painters are std::function objects, so building the list
 * paints nothing. The helpers above choose the words and pixel size for a language, then hand them
 * to the paint functions of the included generator headers.
 */
#include "resources/generator/pictures.h"
#include "resources/generator/paint.h"

namespace {

// The words of a picture in English and Chinese. The Chinese words are those
// the translations use for the same control (its tool tip or name for screen
// readers), shortened to what fits.
struct Words {
    // english is read with fromLatin1 and chinese with fromUtf8. english must therefore stay
    // Latin-1, and chinese holds UTF-8 bytes.
    const char *english;
    const char *chinese;
};

// A pixel size for each language. Chinese characters fill their whole em
// while Latin capitals fill about two thirds of it, so the same visual height
// takes a smaller Chinese size; where the words fit at all, a size is shared
// by the pictures of one row or window.
struct TextSize {
    // Both are pixel sizes, passed unchanged to the paint functions.
    qreal english;
    qreal chinese;
};

// Row names of the main frames.
constexpr TextSize RowText { 19, 15 };
// Captions of the equalizer and echo windows.
constexpr TextSize CaptionText { 13, 13 };
// Command buttons, by height.
constexpr TextSize PresetButtonText { 15, 14 };
// These three give both languages the same size, except BarButtonText: it is the only one where
// the Chinese size is the larger, 11 against 10.
constexpr TextSize WideButtonText { 13, 13 };
constexpr TextSize DialogButtonText { 12, 12 };
constexpr TextSize BarButtonText { 10, 11 };

// For example, text({ "PRESET", … }, false) yields "PRESET".
QString text(const Words &words, bool chinese)
{
    return chinese ? QString::fromUtf8(words.chinese) : QString::fromLatin1(words.english);
}

// For example, RowText with chinese set yields 15.
qreal pixelSize(TextSize size, bool chinese)
{
    return chinese ? size.chinese : size.english;
}

// Every label is painted in paint::colour::text() and is centred unless another alignment is
// passed.
QImage word(
    int w, int h, const QString &text, qreal size, Qt::Alignment alignment = Qt::AlignCenter)
{
    return paint::label(w, h, text, size, alignment, paint::colour::text());
}

// Resolves both the words and the size for one language, then uses the plain overload.
QImage word(int w, int h, Words words, TextSize size, bool chinese,
    Qt::Alignment alignment = Qt::AlignCenter)
{
    return word(w, h, text(words, chinese), pixelSize(size, chinese), alignment);
}

QImage command(int w, int h, Words words, TextSize size, bool chinese)
{
    return paintCommandButton(w, h, text(words, chinese), pixelSize(size, chinese));
}

QImage barButton(int w, int h, Words words, TextSize size, bool chinese)
{
    return paintTextButton(w, h, text(words, chinese), pixelSize(size, chinese));
}

} // namespace

QVector<Picture> pictureCatalogue()
{
    QVector<Picture> list;
    // The trailing {} leaves the second painter empty, so an entry added this way has one painter
    // for both languages.
    auto add = [&list](const char *name, int w, int h, const char *shownBy,
                   std::function<QImage()> painter) {
        list.append({ QString::fromLatin1(name), w, h, QString::fromUtf8(shownBy),
            std::move(painter), {} });
    };
    // A picture with words, painted once per language.
    auto addWorded = [&list](const char *name, int w, int h, const char *shownBy,
                         std::function<QImage(bool chinese)> painter) {
        // painter is captured by value in each wrapper. Both stored functions therefore hold their
        // own copy and stay valid after addWorded returns.
        list.append({ QString::fromLatin1(name), w, h, QString::fromUtf8(shownBy),
            [painter] { return painter(false); }, [painter] { return painter(true); } });
    };

    // Window bodies.
    addWorded("main_bg.png", 900, 700, "MainWindow background", [](bool chinese) {
        return paintMainBackground(text({ "AUDIO CONTROL CENTER", "音频控制中心" }, chinese),
            text({ "PRESET", "预设" }, chinese));
    });
    addWorded("eq_bg.png", 900, 700, "Equalizer and EchoDialog background", [](bool chinese) {
        return paintEqBackground(text({ "ADVANCED SOUND SETTINGS", "高级音效设置" }, chinese));
    });
    // paintDialogBackground takes no arguments, so it is stored as the painter directly.
    add("update_bg.png", 376, 155, "UpdateDialog and QuitDialog background", paintDialogBackground);
    add("logo.png", 68, 72, "logoView of MainWindow, Equalizer, EchoDialog",
        [] { return paintLogo(68, 72); });

    // Main control frames. The K8 frame shows the same pictures in other sizes.
    addWorded("sw_on.png", 66, 36, "SwitchButton on (K8 frame: 77 x 49)", [](bool chinese) {
        return paintSwitch(66, 36, true, text({ "ON", "开" }, chinese));
    });
    addWorded("sw_off.png", 66, 36, "SwitchButton off (K8 frame: 77 x 49)", [](bool chinese) {
        return paintSwitch(66, 36, false, text({ "OFF", "关" }, chinese));
    });
    add("side_on.png", 44, 44, "SideButton on (sideBtn)", [] { return paintSidetone(44, true); });
    add("side_off.png", 44, 44, "SideButton off", [] { return paintSidetone(44, false); });
    // Under the speaker there is room for type 6 pixels high, which no
    // Chinese character survives; there the speaker with its falling level
    // speaks alone (the tool tip names the button).
    addWorded("dim_on.png", 44, 44, "DimButton on (dimBtn)", [](bool chinese) {
        // Under Chinese the empty string is passed, so the picture has no text.
        return paintDim(44, true, chinese ? QString() : QStringLiteral("DIM"));
    });
    addWorded("dim_off.png", 44, 44, "DimButton off", [](bool chinese) {
        return paintDim(44, false, chinese ? QString() : QStringLiteral("DIM"));
    });
    add("eq_on.png", 30, 25, "EqButton on (eqBtn)", [] { return paintEqButton(30, 25, true); });
    add("eq_off.png", 30, 25, "EqButton off", [] { return paintEqButton(30, 25, false); });
    add("set.png", 54, 54, "SetButton, both states (setBtn, K8 frame)",
        [] { return paintSetButton(54); });
    addWorded("mic.png", 46, 24, "micLabel (K8 frame: 42 x 17)", [](bool chinese) {
        return word(46, 24, { "MIC", "麦克风" }, RowText, chinese);
    });
    addWorded("headset.png", 108, 24, "hdLabel", [](bool chinese) {
        return word(108, 24, { "HEADSET", "耳机" }, RowText, chinese);
    });
    addWorded("voice.png", 72, 24, "vcLabel (K8 frame: 60 x 17)", [](bool chinese) {
        return word(72, 24, { "VOICE", "人声" }, RowText, chinese);
    });
    addWorded("3d.png", 136, 30, "tdLabel", [](bool chinese) {
        return word(136, 30, { "3D STEREO", "3D 立体声" }, RowText, chinese);
    });
    addWorded("echo.png", 67, 17, "echoLabel (K8 frame)", [](bool chinese) {
        return word(67, 17, { "ECHO", "回声" }, TextSize { 14, 13 }, chinese);
    });

    // Echo dialog.
    addWorded("loop_ratio.png", 84, 18, "EchoDialog ratioLabel", [](bool chinese) {
        return word(84, 18, { "LOOP RATIO", "回路比" }, CaptionText, chinese);
    });
    addWorded("delay.png", 47, 21, "EchoDialog delayLabel", [](bool chinese) {
        return word(47, 21, { "DELAY", "延迟" }, CaptionText, chinese);
    });
    // Added through add, so dB, ms and Q stay English in both languages, at CaptionText's English
    // size of 13.
    add("db.png", 22, 17, "EchoDialog dbLabel",
        [] { return word(22, 17, "dB", CaptionText.english, Qt::AlignLeft); });
    add("ms.png", 24, 14, "EchoDialog msLabel",
        [] { return word(24, 14, "ms", CaptionText.english, Qt::AlignLeft); });
    add("vbg.png", 71, 50, "EchoDialog dbvLabel and msvLabel", paintValueBackground);

    // Equalizer window.
    addWorded("type.png", 43, 20, "parameter frame typeLabel", [](bool chinese) {
        return word(43, 20, { "TYPE", "类型" }, CaptionText, chinese, Qt::AlignRight);
    });
    addWorded("gain.png", 43, 15, "parameter frame gainLabel", [](bool chinese) {
        return word(43, 15, { "GAIN", "增益" }, CaptionText, chinese, Qt::AlignRight);
    });
    addWorded("freq.png", 43, 17, "parameter frame freqLabel", [](bool chinese) {
        return word(43, 17, { "FREQ", "频率" }, CaptionText, chinese, Qt::AlignRight);
    });
    add("q.png", 43, 17, "parameter frame qLabel",
        [] { return word(43, 17, "Q", CaptionText.english, Qt::AlignRight); });
    add("up.png", 16, 14, "CustomSpinBox upButton, CustomMenu arrow",
        [] { return paintArrow(16, 14, true); });
    add("down.png", 16, 14, "CustomSpinBox and CustomComboBox downButton, CustomMenu arrow",
        [] { return paintArrow(16, 14, false); });
    // Each pass adds two entries, 20 in all. Band 3, for example, gives b3_on.png and b3_off.png.
    // on and off die at the end of the pass, which is enough because add copies the name with
    // fromLatin1 during the call. band is captured by value, so each painter keeps its own number.
    for (int band = 1; band <= 10; ++band) {
        const QByteArray on = QStringLiteral("b%1_on.png").arg(band).toLatin1();
        const QByteArray off = QStringLiteral("b%1_off.png").arg(band).toLatin1();
        add(on.constData(), 30, 30, "BandButton on",
            [band] { return paintBandButton(30, band, true); });
        add(off.constData(), 30, 30, "BandButton off",
            [band] { return paintBandButton(30, band, false); });
    }
    // The markers follow the same pattern and add 20 more entries, n1_on.png to n10_off.png.
    for (int band = 1; band <= 10; ++band) {
        const QByteArray on = QStringLiteral("n%1_on.png").arg(band).toLatin1();
        const QByteArray off = QStringLiteral("n%1_off.png").arg(band).toLatin1();
        add(on.constData(), 30, 30, "plot marker of the selected band",
            [band] { return paintBandMarker(30, band, true); });
        add(off.constData(), 30, 30, "plot marker of an enabled band",
            [band] { return paintBandMarker(30, band, false); });
    }
    addWorded("preset.png", 56, 15, "PresetFrame presetLabel", [](bool chinese) {
        return word(56, 15, { "PRESET", "预设" }, CaptionText, chinese);
    });
    addWorded("gaming.png", 72, 34, "PresetFrame gameBtn", [](bool chinese) {
        return command(72, 34, { "GAME", "游戏" }, PresetButtonText, chinese);
    });
    addWorded("movie.png", 72, 34, "PresetFrame movieBtn", [](bool chinese) {
        return command(72, 34, { "MOVIE", "电影" }, PresetButtonText, chinese);
    });
    addWorded("music.png", 72, 34, "PresetFrame musicBtn", [](bool chinese) {
        return command(72, 34, { "MUSIC", "音乐" }, PresetButtonText, chinese);
    });
    addWorded("flat.png", 72, 34, "PresetFrame flatBtn", [](bool chinese) {
        return command(72, 34, { "FLAT", "平直" }, PresetButtonText, chinese);
    });
    addWorded("save.png", 72, 34, "PresetFrame saveBtn", [](bool chinese) {
        return command(72, 34, { "SAVE", "保存" }, PresetButtonText, chinese);
    });
    addWorded("recall.png", 72, 34, "PresetFrame recallBtn", [](bool chinese) {
        return command(72, 34, { "RECALL", "恢复" }, PresetButtonText, chinese);
    });

    // Preset bar of the main window.
    addWorded("use.png", 36, 15, "SystemFrame useBtn", [](bool chinese) {
        // All the preset-bar buttons are 15 pixels high and share BarButtonText.
        return barButton(36, 15, { "USE", "使用" }, BarButtonText, chinese);
    });
    // save.png also serves this bar, where its type would shrink below reading
    // size; the style sheet gives the bar's button this picture instead.
    addWorded("save_small.png", 36, 15, "SystemFrame saveBtn", [](bool chinese) {
        return barButton(36, 15, { "SAVE", "保存" }, BarButtonText, chinese);
    });
    addWorded("cancel.png", 48, 15, "SystemFrame cancelBtn", [](bool chinese) {
        return barButton(48, 15, { "CANCEL", "撤销" }, BarButtonText, chinese);
    });
    addWorded("default.png", 65, 15, "SystemFrame defaultBtn", [](bool chinese) {
        return barButton(65, 15, { "DEFAULT", "默认" }, BarButtonText, chinese);
    });
    add("custom_bg.png", 197, 102, "CustomListView list of preset names", paintListBackground);

    // Title bar and dialogs.
    add("min.png", 35, 24, "SysButton minBtn", [] { return paintWindowButton(35, 24, Minimise); });
    add("max.png", 35, 24, "SysButton maxBtn", [] { return paintWindowButton(35, 24, Maximise); });
    // The close button is 40 wide, 5 more than the minimise and maximise buttons.
    add("close.png", 40, 24, "SysButton closeBtn of every window",
        [] { return paintWindowButton(40, 24, Close); });
    // One picture is painted, at 72 × 30; the 62 × 22 size appears only in the note.
    addWorded("update.png", 72, 30, "MainWindow updateBtn; UpdateDialog updateBtn (62 x 22)",
        [](bool chinese) {
            return command(72, 30, { "UPDATE", "升级" }, WideButtonText, chinese);
        });
    addWorded("language.png", 72, 30, "MainWindow languageBtn (hidden)", [](bool chinese) {
        return command(72, 30, { "LANGUAGE", "语言" }, WideButtonText, chinese);
    });
    addWorded("auto.png", 72, 30, "MainWindow autoBtn", [](bool chinese) {
        return command(72, 30, { "AUTO", "自动" }, WideButtonText, chinese);
    });
    addWorded("open.png", 62, 22, "UpdateDialog openBtn", [](bool chinese) {
        return command(62, 22, { "OPEN", "打开" }, DialogButtonText, chinese);
    });
    addWorded("yes.png", 62, 22, "QuitDialog okBtn", [](bool chinese) {
        return command(62, 22, { "YES", "是" }, DialogButtonText, chinese);
    });
    addWorded("no.png", 62, 22, "QuitDialog cancelBtn", [](bool chinese) {
        return command(62, 22, { "NO", "否" }, DialogButtonText, chinese);
    });
    add("file.png", 32, 27, "UpdateDialog fileView", [] { return paintFileIcon(32, 27); });
    add("file_bg.png", 259, 29, "UpdateDialog fileFrame", paintFileBackground);
    // The four status entries differ only in the status value passed to paintStatus.
    add("normal.png", 33, 33, "UpdateDialog statusView: idle",
        [] { return paintStatus(33, StatusNormal); });
    add("loadding.png", 33, 33, "UpdateDialog statusView: downloading",
        [] { return paintStatus(33, StatusLoading); });
    add("success.png", 33, 33, "UpdateDialog statusView: done",
        [] { return paintStatus(33, StatusSuccess); });
    add("fail.png", 33, 33, "UpdateDialog statusView: failed",
        [] { return paintStatus(33, StatusFail); });
    // Entries appear in the order of the add and addWorded calls above.
    return list;
}
