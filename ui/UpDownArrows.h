#pragma once
// UpDownArrows: two stacked arrow buttons that step a number field, as an up-down control
// does. The arrows are the children named "up" and "down"; each click (repeated while held)
// calls `step` with +1 or -1. They take no focus, so the field keeps the keyboard.
#include <QWidget>

#include <functional>

class QLineEdit;

class UpDownArrows : public QWidget {
public:
    explicit UpDownArrows(std::function<void(int)> step);

private:
    std::function<void(int)> step_;
};

// Places arrows over the right end of `edit`'s rectangle (the edit shrinks to make room),
// numbered `controlId` in the edit's parent, as an attached up-down control sits.
UpDownArrows* attachUpDownArrows(QLineEdit* edit, int controlId, std::function<void(int)> step);
