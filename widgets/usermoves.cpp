#include "widgets/usermoves.h"

#include <QAbstractSlider>

void sendUserMoves(QAbstractSlider *slider, std::function<void(int position)> send)
{
    // actionTriggered is the one signal only user input raises: it comes
    // between the slider moving its handle and taking the value, which
    // valueChanged reports alike for every source.
    QObject::connect(
        slider, &QAbstractSlider::actionTriggered, slider, [slider, send = std::move(send)](int) {
            if (slider->sliderPosition() != slider->value())
                send(slider->sliderPosition());
        });
}
