#pragma once

// Labels of the slave dialogs size themselves to their text, as the layout was drawn for a
// font a little narrower than the one the system substitutes: a label grows to the right
// when its text needs it and never shrinks below its drawn width.

#include <QLabel>
#include <QWidget>

inline void GrowToText(QLabel *label) {
    const int needed = label->sizeHint().width();
    if (needed > label->width()) {
        label->resize(needed, label->height());
    }
}

inline void GrowLabelsToText(QWidget &window) {
    for (QLabel *label : window.findChildren<QLabel *>()) {
        GrowToText(label);
    }
}
