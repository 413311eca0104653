#include "ui/DialogBuilder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadialGradient>
#include <QScreen>
#include <QStyleOption>

#include <algorithm>

namespace {

// Rounded a * b / c, as the window system scales dialog units.
int scaled(int a, int b, int c) { return int((int64_t(a) * b + (a >= 0 ? c / 2 : -c / 2)) / c); }

}  // namespace

TemplateDialog::TemplateDialog(QWidget* owner, int templateId, QSize sizeDlu, const char* caption, int bitmap)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setProperty("templateId", templateId);
    setWindowTitle(QString::fromUtf8(caption));
    setModal(true);
    applyDialogLook(this, bitmap);
    setFixedSize(DialogBuilder(this).pixels(sizeDlu));
}

void TemplateDialog::showEvent(QShowEvent* event)
{
    // Qt centres a dialog over its parent only while the parent shows; otherwise it lands
    // where the hidden parent sits, at the screen's corner.
    if (!placed_) {
        placed_ = true;
        QWidget* over = parentWidget() ? parentWidget()->window() : nullptr;
        while (over && !over->isVisible())
            over = over->parentWidget() ? over->parentWidget()->window() : nullptr;
        if (over) {
            const QRect frame = frameGeometry();
            QPoint at = over->frameGeometry().center() - QPoint(frame.width() / 2, frame.height() / 2);
            if (const QScreen* screen = over->screen()) {
                const QRect room = screen->availableGeometry();
                at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() + 1 - frame.width())));
                at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() + 1 - frame.height())));
            }
            move(at);
        }
    }
    QDialog::showEvent(event);
}

DialogBuilder::DialogBuilder(QWidget* surface) : surface_(surface)
{
    QFontMetrics metrics(surface->font());
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    baseX_ = qMax(1, (metrics.horizontalAdvance(letters) + 26) / 52);
    baseY_ = qMax(1, metrics.height());
}

QRect DialogBuilder::pixels(QRect dlu) const
{
    return QRect(scaled(dlu.x(), baseX_, 4), scaled(dlu.y(), baseY_, 8), scaled(dlu.width(), baseX_, 4),
                 scaled(dlu.height(), baseY_, 8));
}

QSize DialogBuilder::pixels(QSize dlu) const
{
    return QSize(scaled(dlu.width(), baseX_, 4), scaled(dlu.height(), baseY_, 8));
}

void DialogBuilder::placeWidget(QWidget* control, int id, QRect dlu)
{
    control->setParent(surface_);
    control->setProperty("controlId", id);
    control->setGeometry(pixels(dlu));
    control->show();
}

QPushButton* DialogBuilder::button(int id, const char* text, QRect dlu)
{
    return place(new QPushButton(QString::fromUtf8(text)), id, dlu);
}

// One-line texts keep their place but never cut their caption: the stand-in fonts and
// the check box indicator can be a little wider than the template allowed for.
namespace {

// Check boxes drawn as small lamps, readable on the dark pattern: a framed dark square
// that lights up red when set.
class LampCheckStyle : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        if (element != PE_IndicatorCheckBox) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        const bool on = option->state & State_On;
        const bool enabled = option->state & State_Enabled;
        const bool hover = option->state & State_MouseOver;
        QRectF box = QRectF(option->rect).adjusted(1.5, 1.5, -1.5, -1.5);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        QColor frame = !enabled ? QColor(70, 70, 80) : hover ? QColor(210, 210, 225) : QColor(130, 132, 150);
        painter->setPen(QPen(on && enabled ? QColor(255, 120, 130) : frame, 1));
        if (on) {
            QRadialGradient lit(box.center() - QPointF(1, 1), box.width() * 0.75);
            lit.setColorAt(0, enabled ? QColor(255, 160, 168) : QColor(120, 90, 95));
            lit.setColorAt(1, enabled ? QColor(196, 40, 62) : QColor(80, 50, 55));
            painter->setBrush(lit);
        } else {
            painter->setBrush(QColor(14, 15, 20));
        }
        painter->drawRoundedRect(box, 2, 2);
        painter->restore();
    }
};

QStyle* lampCheckStyle()
{
    static LampCheckStyle* style = new LampCheckStyle;
    return style;
}

}  // namespace

static void widenToCaption(QWidget* control)
{
    int wanted = control->sizeHint().width();
    if (wanted > control->width())
        control->resize(wanted, control->height());
}

QCheckBox* DialogBuilder::check(int id, const char* text, QRect dlu)
{
    auto* box = place(new QCheckBox(QString::fromUtf8(text)), id, dlu);
    box->setStyle(lampCheckStyle());
    widenToCaption(box);
    return box;
}

QLabel* DialogBuilder::text(int id, const char* text, QRect dlu)
{
    auto* label = place(new QLabel(QString::fromUtf8(text)), id, dlu);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (dlu.height() > 10) {
        label->setWordWrap(true);
    } else {
        widenToCaption(label);
    }
    return label;
}

QLabel* DialogBuilder::picture(int id, const QImage& image, QPoint dlu)
{
    auto* label = new QLabel;
    label->setPixmap(QPixmap::fromImage(image));
    placeWidget(label, id, QRect(dlu, QSize(0, 0)));
    label->resize(image.size());  // a picture control takes its picture's size
    return label;
}

QLineEdit* DialogBuilder::edit(int id, QRect dlu)
{
    return place(new QLineEdit, id, dlu);
}

QComboBox* DialogBuilder::list(int id, QRect dlu)
{
    auto* list = place(new QComboBox, id, dlu);
    list->setEditable(false);
    return list;
}

QGroupBox* DialogBuilder::group(const char* text, QRect dlu)
{
    auto* group = place(new QGroupBox(QString::fromUtf8(text)), -1, dlu);
    group->lower();  // frames sit behind the controls they surround
    return group;
}

QWidget* controlById(const QWidget* root, int id)
{
    const auto children = root->findChildren<QWidget*>();
    for (QWidget* child : children) {
        bool ok = false;
        if (child->property("controlId").toInt(&ok) == id && ok)
            return child;
    }
    return nullptr;
}
