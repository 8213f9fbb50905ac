#ifndef VELTRIX_RESOURCES_GENERATOR_PICTURES_H
#define VELTRIX_RESOURCES_GENERATOR_PICTURES_H

#include <QImage>
#include <QString>
#include <QVector>

#include <functional>

// One picture of the program's resources: its file name under image/, the
// size of the widget that shows it, who shows it, and how to paint it.
// A picture that carries words has a Chinese twin of the same size, painted
// by paintChinese into image/zh/; pictures without words, or with only units,
// numbers and names every language keeps, leave it empty.
struct Picture {
    QString name;
    int width;
    int height;
    QString shownBy;
    std::function<QImage()> paint;
    std::function<QImage()> paintChinese;
};

// Every picture, in the order the listing prints them.
QVector<Picture> pictureCatalogue();

// Windows and panels, with the captions they carry.
QImage paintMainBackground(const QString &caption, const QString &presetCaption);
QImage paintEqBackground(const QString &caption);
QImage paintDialogBackground();
QImage paintFileBackground();
QImage paintListBackground();
QImage paintValueBackground();

// Controls.
// The switch carries its state as a word ("ON"/"OFF").
QImage paintSwitch(int width, int height, bool on, const QString &word);
QImage paintSidetone(int size, bool on);
// An empty word leaves the speaker alone.
QImage paintDim(int size, bool on, const QString &word);
QImage paintEqButton(int width, int height, bool on);
QImage paintSetButton(int size);
QImage paintBandButton(int size, int band, bool on);
QImage paintBandMarker(int size, int band, bool on);
QImage paintArrow(int width, int height, bool up);
QImage paintCommandButton(int width, int height, const QString &text, qreal pixelSize);
QImage paintTextButton(int width, int height, const QString &text, qreal pixelSize);
QImage paintWindowButton(int width, int height, int kind);
enum WindowButtonKind { Minimise, Maximise, Close };

// Emblems and status.
QImage paintLogo(int width, int height);
QImage paintFileIcon(int width, int height);
enum Status { StatusNormal, StatusLoading, StatusSuccess, StatusFail };
QImage paintStatus(int size, Status status);

#endif
