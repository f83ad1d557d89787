#include "Xp_ProgressBar.h"

#include <QPainter>
#include <QResizeEvent>
#include <array>

#include "msgbox.h"

const QString Xp_ProgressBar::kMsgMinAboveMax = QStringLiteral("Minimum can NOT be biger than maximum !");
const QString Xp_ProgressBar::kMsgMinBelowZero = QStringLiteral("Minimum can NOT be smaller then 0 !");
const QString Xp_ProgressBar::kMsgMaxBelowMin = QStringLiteral("Maximum can NOT be smaller than minimum !");
const QString Xp_ProgressBar::kMsgValueAboveMax = QStringLiteral("Value can NOT be higher than Maximum !");
const QString Xp_ProgressBar::kMsgValueBelowMin = QStringLiteral("Value can NOT be smaller than minimum !");

namespace {

constexpr int kChunkWidth = 8;
constexpr int kChunkHeight = 10;
constexpr int kLookCount = 8;

// The bar's empty background, inside the frame and in the blank image.
const QColor kBackground(0xFF, 0xFF, 0xFF);

// The base colour of each look: master, blue, bluemet, goldmet, grmet,
// greymet, orangemet, redmet.
const QColor kLookColour[kLookCount] = {
    QColor(0x2B, 0xB6, 0x3C), QColor(0x31, 0x6A, 0xE0), QColor(0x4F, 0x7F, 0xB5), QColor(0xC9, 0x9A, 0x1E),
    QColor(0x3E, 0x9A, 0x57), QColor(0x84, 0x88, 0x8E), QColor(0xE8, 0x7B, 0x1C), QColor(0xC8, 0x32, 0x2E)};

QColor Mix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                            static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                            static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t));
}

}  // namespace

QImage Xp_ProgressBar::FrameImage() {
    // 59 x 13: a three-pixel border with rounded corners around the empty
    // background; (4,4) to (54,10) is the part stretched over the inside.
    static const QImage frame = [] {
        QImage img(59, 13, QImage::Format_RGB32);
        img.fill(kBackground);
        const QColor outer(0x68, 0x6E, 0x78), middle(0xB4, 0xBA, 0xC4), inner(0xE4, 0xE8, 0xEE),
            corner(0xD0, 0xD4, 0xDA);
        for (int y = 0; y < 13; ++y)
            for (int x = 0; x < 59; ++x) {
                const int d = qMin(qMin(x, 58 - x), qMin(y, 12 - y));  // distance to the edge
                if (d == 0) img.setPixelColor(x, y, outer);
                else if (d == 1) img.setPixelColor(x, y, middle);
                else if (d == 2) img.setPixelColor(x, y, inner);
            }
        // Rounded outer corners.
        for (const QPoint p : {QPoint(0, 0), QPoint(58, 0), QPoint(0, 12), QPoint(58, 12)}) img.setPixelColor(p, corner);
        return img;
    }();
    return frame;
}

QImage Xp_ProgressBar::ChunkImage(int look, int index) {
    // Image 2 leads in the look's full colour; 1 and 0 trail paler. Each is
    // shaded from a light band near the top to the darker bottom.
    static const auto images = [] {
        std::array<std::array<QImage, 3>, kLookCount> all;
        for (int l = 0; l < kLookCount; ++l)
            for (int i = 0; i < 3; ++i) {
                const QColor base = Mix(kLookColour[l], kBackground, (2 - i) * 0.3);
                QImage img(kChunkWidth, kChunkHeight, QImage::Format_RGB32);
                for (int y = 0; y < kChunkHeight; ++y) {
                    const double light = y < 3 ? 0.55 - y * 0.12 : 0.0;
                    const double dark = y >= 6 ? (y - 5) * 0.07 : 0.0;
                    QColor c = Mix(base, Qt::white, light);
                    c = Mix(c, Qt::black, dark);
                    for (int x = 0; x < kChunkWidth; ++x) {
                        // Softer side columns give each chunk its edge.
                        img.setPixelColor(x, y, (x == 0 || x == kChunkWidth - 1) ? Mix(c, Qt::white, 0.25) : c);
                    }
                }
                all[l][i] = img;
            }
        return all;
    }();
    if (look < 0 || look >= kLookCount || index < 0 || index > 2) return QImage();
    return images[look][index];
}

QImage Xp_ProgressBar::BlankImage() {
    QImage img(kChunkWidth, kChunkHeight, QImage::Format_RGB32);
    img.fill(kBackground);
    return img;
}

Xp_ProgressBar::Xp_ProgressBar(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_blank = BlankImage();
    // A new control has every property at its default, the look included.
    ReadProperties(QVariantMap());
}

void Xp_ProgressBar::Refuse(const QString& text) {
    PlatformMessageBox(MsgKind::Error, text, QStringLiteral("Error"), MsgButtons::Ok, kMsgOk, this);
}

void Xp_ProgressBar::setMin(int v) {
    if (v > m_lngMax) return Refuse(kMsgMinAboveMax);
    if (v < 0) return Refuse(kMsgMinBelowZero);
    m_lngMin = v;
    emit PropertyChanged(QStringLiteral("Min"));
}

void Xp_ProgressBar::setMax(int v) {
    if (v < m_lngMin) return Refuse(kMsgMaxBelowMin);
    m_lngMax = v;
    emit PropertyChanged(QStringLiteral("Max"));
}

void Xp_ProgressBar::setValue(int v) {
    if (v > m_lngMax) return Refuse(kMsgValueAboveMax);
    if (v < m_lngMin) return Refuse(kMsgValueBelowMin);
    m_lngValue = v;
    emit PropertyChanged(QStringLiteral("Value"));
    if (m_lngStyle == 0)
        PaintContinuous();
    else if (m_lngValue == m_lngMax)
        UserControl_Resize();
    else
        PaintMarquee();
}

void Xp_ProgressBar::setStyle(int v) {
    m_lngStyle = v;
    emit PropertyChanged(QStringLiteral("Style"));
}

void Xp_ProgressBar::setProgressLook(int v) {
    m_lngLook = v;
    ApplyLook(v);
    emit PropertyChanged(QStringLiteral("ProgressLook"));
}

void Xp_ProgressBar::ApplyLook(int look) {
    // A look we do not have is kept as the property's value, but the chunks
    // stay as they were.
    if (look < 0 || look >= kLookCount) return;
    for (int i = 0; i < 3; ++i) m_pc[i] = ChunkImage(look, i);
    m_intAppliedLook = look;
}

void Xp_ProgressBar::ReadProperties(const QVariantMap& bag) {
    m_lngMin = bag.value(QStringLiteral("Min"), 0).toInt();
    m_lngMax = bag.value(QStringLiteral("Max"), 100).toInt();
    m_lngValue = bag.value(QStringLiteral("Value"), 0).toInt();
    m_lngStyle = bag.value(QStringLiteral("Style"), 0).toInt();
    setProgressLook(bag.value(QStringLiteral("ProgressLook"), 0).toInt());
}

QVariantMap Xp_ProgressBar::WriteProperties() const {
    return {{QStringLiteral("Min"), m_lngMin},
            {QStringLiteral("Max"), m_lngMax},
            {QStringLiteral("Value"), m_lngValue},
            {QStringLiteral("Style"), m_lngStyle},
            {QStringLiteral("ProgressLook"), m_lngLook}};
}

void Xp_ProgressBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    UserControl_Resize();
}

void Xp_ProgressBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (!m_surface.isNull()) painter.drawImage(0, 0, m_surface);
}

void Xp_ProgressBar::UserControl_Resize() {
    m_W = width();
    m_H = height();
    if (m_W <= 0 || m_H <= 0) {
        m_surface = QImage();
    } else {
        m_surface = QImage(m_W, m_H, QImage::Format_RGB32);
        m_surface.fill(palette().window().color());
        const QImage img = FrameImage();
        const int W = m_W, H = m_H;
        QPainter p(&m_surface);
        // The parts of the frame, in this order; edges and inside stretched.
        const struct {
            QRect target, source;
        } parts[] = {
            {QRect(0, 0, 3, 3), QRect(0, 0, 3, 3)},                // top-left corner
            {QRect(W - 3, 0, 3, 3), QRect(56, 0, 3, 3)},           // top-right corner
            {QRect(W - 3, H - 3, 3, 3), QRect(56, 10, 3, 3)},      // bottom-right corner
            {QRect(0, H - 3, 3, 3), QRect(0, 10, 3, 3)},           // bottom-left corner
            {QRect(3, 0, W - 6, 3), QRect(3, 0, 12, 3)},           // top edge
            {QRect(W - 3, 3, 3, H - 6), QRect(56, 3, 3, 3)},       // right edge
            {QRect(3, H - 3, W - 6, 3), QRect(3, 10, 1, 3)},       // bottom edge
            {QRect(0, 3, 3, H - 6), QRect(0, 3, 3, 3)},            // left edge
            {QRect(3, 3, W - 6, H - 6), QRect(4, 4, 51, 7)},       // inside
        };
        for (const auto& part : parts)
            if (part.target.width() > 0 && part.target.height() > 0) p.drawImage(part.target, img, part.source);
    }
    m_lngBlockPos = 4;
    InitPaint();
    update();
}

void Xp_ProgressBar::InitPaint() {
    m_x = 4;
    m_lngLastValue = m_lngValue;
    m_cw = m_pc[0].width();
    m_ch = m_pc[0].height();
}

void Xp_ProgressBar::PaintImage(const QImage& image, int left, int width) {
    if (m_surface.isNull() || image.isNull() || width <= 0 || m_H - 6 <= 0) return;
    QPainter p(&m_surface);
    p.drawImage(QRect(left, 3, width, m_H - 6), image, QRect(0, 0, m_cw, m_ch));
    update();
}

void Xp_ProgressBar::PaintContinuous() {
    // A range without width has nothing to show in proportion: the empty frame.
    if (m_lngValue <= m_lngMin || m_lngMax <= m_lngMin) UserControl_Resize();
    if (m_lngValue < m_lngLastValue) UserControl_Resize();
    m_lngLastValue = m_lngValue;
    if (m_lngMax <= m_lngMin) return;
    // In 64 bits: a large range times the width would overflow 32.
    const qint64 extent =
        (static_cast<qint64>(m_lngValue) - m_lngMin) * m_W / (static_cast<qint64>(m_lngMax) - m_lngMin);
    while (m_x < extent) {
        if (m_x + 10 >= m_W) {
            PaintLastChunk();
            return;
        }
        PaintImage(m_pc[2], m_x, m_cw);
        m_x += 10;
    }
}

void Xp_ProgressBar::PaintLastChunk() {
    // Squeezed so that the bar ends at the frame's right border; x stays, so
    // later values paint the same last chunk again.
    const int r = m_W - 3 - m_x;
    if (r > 0) PaintImage(m_pc[2], m_x, r);
}

void Xp_ProgressBar::PaintMarquee() {
    const int p = m_lngBlockPos;
    const int half = m_cw / 2;
    if (p != 2 && p != 4) PaintImage(m_blank, p - 5, half);
    if (p + 20 < m_W) PaintImage(m_pc[2], p + 10, half);
    if (p + 10 < m_W) PaintImage(m_pc[1], p + 5, half);
    if (p + 5 < m_W) PaintImage(m_pc[0], p, half);
    if (p + 5 >= m_W) {
        const int d = m_W - 3 - p;
        if (d > 0) PaintImage(m_blank, p, d);
        m_lngBlockPos = 2;
    } else {
        m_lngBlockPos = p + 5;
    }
}
