#pragma once
#include <QPushButton>
#include "platform/grid/cell_format.h"

namespace tableedit {

// A colour picker: a button that shows its colour and changes it through the
// colour dialog.
class ColourPicker : public QPushButton {
    Q_OBJECT
public:
    explicit ColourPicker(QWidget* parent = nullptr);
    platform::grid::Rgb colour() const { return colour_; }
    void set_colour(platform::grid::Rgb colour);

signals:
    void colour_changed(platform::grid::Rgb colour);

private:
    platform::grid::Rgb colour_ = 0;
};

}  // namespace tableedit
