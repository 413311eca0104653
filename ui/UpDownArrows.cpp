#include "ui/UpDownArrows.h"

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

UpDownArrows::UpDownArrows(std::function<void(int)> step) : step_(std::move(step))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (int direction : {+1, -1}) {
        auto* arrow = new QToolButton;
        arrow->setObjectName(direction > 0 ? QStringLiteral("up") : QStringLiteral("down"));
        arrow->setArrowType(direction > 0 ? Qt::UpArrow : Qt::DownArrow);
        arrow->setAutoRepeat(true);
        arrow->setFocusPolicy(Qt::NoFocus);
        arrow->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        connect(arrow, &QToolButton::clicked, this, [this, direction] { step_(direction); });
        column->addWidget(arrow);
    }
}

UpDownArrows* attachUpDownArrows(QLineEdit* edit, int controlId, std::function<void(int)> step)
{
    const QRect field = edit->geometry();
    const int width = std::max(12, field.height() * 3 / 4);
    edit->resize(field.width() - width, field.height());
    auto* arrows = new UpDownArrows(std::move(step));
    arrows->setParent(edit->parentWidget());
    arrows->setProperty("controlId", controlId);
    arrows->setGeometry(field.right() + 1 - width, field.top(), width, field.height());
    arrows->show();
    return arrows;
}
