#include "resources/generator/pictures.h"
#include "resources/generator/paint.h"

namespace {

// Row names of the main frames.
constexpr qreal RowText = 19;
// Captions of the equalizer and echo windows.
constexpr qreal CaptionText = 13;
// Command buttons, by height.
constexpr qreal PresetButtonText = 15;
constexpr qreal WideButtonText = 13;
constexpr qreal DialogButtonText = 12;
constexpr qreal BarButtonText = 10;

QImage word(int w, int h, const char *text, qreal size, Qt::Alignment alignment = Qt::AlignCenter)
{
    return paint::label(w, h, QString::fromLatin1(text), size, alignment, paint::colour::text());
}

} // namespace

QVector<Picture> pictureCatalogue()
{
    QVector<Picture> list;
    auto add = [&list](const char *name, int w, int h, const char *shownBy,
                   std::function<QImage()> painter) {
        list.append(
            { QString::fromLatin1(name), w, h, QString::fromUtf8(shownBy), std::move(painter) });
    };

    // Window bodies.
    add("main_bg.png", 900, 700, "MainWindow background", paintMainBackground);
    add("eq_bg.png", 900, 700, "Equalizer and EchoDialog background", paintEqBackground);
    add("update_bg.png", 376, 155, "UpdateDialog and QuitDialog background", paintDialogBackground);
    add("logo.png", 68, 72, "logoView of MainWindow, Equalizer, EchoDialog",
        [] { return paintLogo(68, 72); });

    // Main control frames. The K8 frame shows the same pictures in other sizes.
    add("sw_on.png", 66, 36, "SwitchButton on (K8 frame: 77 x 49)",
        [] { return paintSwitch(66, 36, true); });
    add("sw_off.png", 66, 36, "SwitchButton off (K8 frame: 77 x 49)",
        [] { return paintSwitch(66, 36, false); });
    add("side_on.png", 44, 44, "SideButton on (sideBtn)", [] { return paintSidetone(44, true); });
    add("side_off.png", 44, 44, "SideButton off", [] { return paintSidetone(44, false); });
    add("dim_on.png", 44, 44, "DimButton on (dimBtn)", [] { return paintDim(44, true); });
    add("dim_off.png", 44, 44, "DimButton off", [] { return paintDim(44, false); });
    add("eq_on.png", 30, 25, "EqButton on (eqBtn)", [] { return paintEqButton(30, 25, true); });
    add("eq_off.png", 30, 25, "EqButton off", [] { return paintEqButton(30, 25, false); });
    add("set.png", 54, 54, "SetButton, both states (setBtn, K8 frame)",
        [] { return paintSetButton(54); });
    add("mic.png", 46, 24, "micLabel (K8 frame: 42 x 17)",
        [] { return word(46, 24, "MIC", RowText); });
    add("headset.png", 108, 24, "hdLabel", [] { return word(108, 24, "HEADSET", RowText); });
    add("voice.png", 72, 24, "vcLabel (K8 frame: 60 x 17)",
        [] { return word(72, 24, "VOICE", RowText); });
    add("3d.png", 136, 30, "tdLabel", [] { return word(136, 30, "3D STEREO", RowText); });
    add("echo.png", 67, 17, "echoLabel (K8 frame)", [] { return word(67, 17, "ECHO", 14); });

    // Echo dialog.
    add("loop_ratio.png", 84, 18, "EchoDialog ratioLabel",
        [] { return word(84, 18, "LOOP RATIO", CaptionText); });
    add("delay.png", 47, 21, "EchoDialog delayLabel",
        [] { return word(47, 21, "DELAY", CaptionText); });
    add("db.png", 22, 17, "EchoDialog dbLabel",
        [] { return word(22, 17, "dB", CaptionText, Qt::AlignLeft); });
    add("ms.png", 24, 14, "EchoDialog msLabel",
        [] { return word(24, 14, "ms", CaptionText, Qt::AlignLeft); });
    add("vbg.png", 71, 50, "EchoDialog dbvLabel and msvLabel", paintValueBackground);

    // Equalizer window.
    add("type.png", 43, 20, "parameter frame typeLabel",
        [] { return word(43, 20, "TYPE", CaptionText, Qt::AlignRight); });
    add("gain.png", 43, 15, "parameter frame gainLabel",
        [] { return word(43, 15, "GAIN", CaptionText, Qt::AlignRight); });
    add("freq.png", 43, 17, "parameter frame freqLabel",
        [] { return word(43, 17, "FREQ", CaptionText, Qt::AlignRight); });
    add("q.png", 43, 17, "parameter frame qLabel",
        [] { return word(43, 17, "Q", CaptionText, Qt::AlignRight); });
    add("up.png", 16, 14, "CustomSpinBox upButton, CustomMenu arrow",
        [] { return paintArrow(16, 14, true); });
    add("down.png", 16, 14, "CustomSpinBox and CustomComboBox downButton, CustomMenu arrow",
        [] { return paintArrow(16, 14, false); });
    for (int band = 1; band <= 10; ++band) {
        const QByteArray on = QStringLiteral("b%1_on.png").arg(band).toLatin1();
        const QByteArray off = QStringLiteral("b%1_off.png").arg(band).toLatin1();
        add(on.constData(), 30, 30, "BandButton on",
            [band] { return paintBandButton(30, band, true); });
        add(off.constData(), 30, 30, "BandButton off",
            [band] { return paintBandButton(30, band, false); });
    }
    for (int band = 1; band <= 10; ++band) {
        const QByteArray on = QStringLiteral("n%1_on.png").arg(band).toLatin1();
        const QByteArray off = QStringLiteral("n%1_off.png").arg(band).toLatin1();
        add(on.constData(), 30, 30, "plot marker of the selected band",
            [band] { return paintBandMarker(30, band, true); });
        add(off.constData(), 30, 30, "plot marker of an enabled band",
            [band] { return paintBandMarker(30, band, false); });
    }
    add("preset.png", 56, 15, "PresetFrame presetLabel",
        [] { return word(56, 15, "PRESET", CaptionText); });
    add("gaming.png", 72, 34, "PresetFrame gameBtn",
        [] { return paintCommandButton(72, 34, "GAME", PresetButtonText); });
    add("movie.png", 72, 34, "PresetFrame movieBtn",
        [] { return paintCommandButton(72, 34, "MOVIE", PresetButtonText); });
    add("music.png", 72, 34, "PresetFrame musicBtn",
        [] { return paintCommandButton(72, 34, "MUSIC", PresetButtonText); });
    add("flat.png", 72, 34, "PresetFrame flatBtn",
        [] { return paintCommandButton(72, 34, "FLAT", PresetButtonText); });
    add("save.png", 72, 34, "PresetFrame saveBtn",
        [] { return paintCommandButton(72, 34, "SAVE", PresetButtonText); });
    add("recall.png", 72, 34, "PresetFrame recallBtn",
        [] { return paintCommandButton(72, 34, "RECALL", PresetButtonText); });

    // Preset bar of the main window.
    add("use.png", 36, 15, "SystemFrame useBtn",
        [] { return paintTextButton(36, 15, "USE", BarButtonText); });
    // save.png also serves this bar, where its type would shrink below reading
    // size; the style sheet gives the bar's button this picture instead.
    add("save_small.png", 36, 15, "SystemFrame saveBtn",
        [] { return paintTextButton(36, 15, "SAVE", BarButtonText); });
    add("cancel.png", 48, 15, "SystemFrame cancelBtn",
        [] { return paintTextButton(48, 15, "CANCEL", BarButtonText); });
    add("default.png", 65, 15, "SystemFrame defaultBtn",
        [] { return paintTextButton(65, 15, "DEFAULT", BarButtonText); });
    add("custom_bg.png", 197, 102, "CustomListView list of preset names", paintListBackground);

    // Title bar and dialogs.
    add("min.png", 35, 24, "SysButton minBtn", [] { return paintWindowButton(35, 24, Minimise); });
    add("max.png", 35, 24, "SysButton maxBtn", [] { return paintWindowButton(35, 24, Maximise); });
    add("close.png", 40, 24, "SysButton closeBtn of every window",
        [] { return paintWindowButton(40, 24, Close); });
    add("update.png", 72, 30, "MainWindow updateBtn; UpdateDialog updateBtn (62 x 22)",
        [] { return paintCommandButton(72, 30, "UPDATE", WideButtonText); });
    add("language.png", 72, 30, "MainWindow languageBtn (hidden)",
        [] { return paintCommandButton(72, 30, "LANGUAGE", WideButtonText); });
    add("auto.png", 72, 30, "MainWindow autoBtn",
        [] { return paintCommandButton(72, 30, "AUTO", WideButtonText); });
    add("open.png", 62, 22, "UpdateDialog openBtn",
        [] { return paintCommandButton(62, 22, "OPEN", DialogButtonText); });
    add("yes.png", 62, 22, "QuitDialog okBtn",
        [] { return paintCommandButton(62, 22, "YES", DialogButtonText); });
    add("no.png", 62, 22, "QuitDialog cancelBtn",
        [] { return paintCommandButton(62, 22, "NO", DialogButtonText); });
    add("file.png", 32, 27, "UpdateDialog fileView", [] { return paintFileIcon(32, 27); });
    add("file_bg.png", 259, 29, "UpdateDialog fileFrame", paintFileBackground);
    add("normal.png", 33, 33, "UpdateDialog statusView: idle",
        [] { return paintStatus(33, StatusNormal); });
    add("loadding.png", 33, 33, "UpdateDialog statusView: downloading",
        [] { return paintStatus(33, StatusLoading); });
    add("success.png", 33, 33, "UpdateDialog statusView: done",
        [] { return paintStatus(33, StatusSuccess); });
    add("fail.png", 33, 33, "UpdateDialog statusView: failed",
        [] { return paintStatus(33, StatusFail); });
    return list;
}
