#pragma once
// Xp_ProgressBar: a progress bar the program draws itself from small bitmaps -
// a frame stretched to the control's size and 8 x 10 chunk images in eight
// colour looks. Style 0 fills the bar from the left in proportion to Value;
// any other style moves a block of three slices one step to the right each
// time Value is set (it says that work goes on, not how much is done).
//
// The bar is drawn step by step onto a surface the control keeps, so what it
// shows survives being covered. A value outside the range is refused with a
// stop box titled "Error"; the property keeps its old value.
#include <QImage>
#include <QVariantMap>
#include <array>
#include <QWidget>

class Xp_ProgressBar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Min READ Min WRITE setMin)
    Q_PROPERTY(int Max READ Max WRITE setMax)
    Q_PROPERTY(int Value READ Value WRITE setValue)
    Q_PROPERTY(int Style READ Style WRITE setStyle)
    Q_PROPERTY(int ProgressLook READ ProgressLook WRITE setProgressLook)
public:
    explicit Xp_ProgressBar(QWidget* parent = nullptr);

    int Min() const { return m_lngMin; }
    void setMin(int v);
    int Max() const { return m_lngMax; }
    void setMax(int v);
    int Value() const { return m_lngValue; }
    void setValue(int v);
    int Style() const { return m_lngStyle; }
    void setStyle(int v);
    int ProgressLook() const { return m_lngLook; }
    void setProgressLook(int v);

    // The host's saved properties: Min, Max, Value and Style are taken as they
    // stand (no range check, nothing painted); ProgressLook goes through its
    // property and so applies the look. Missing names take their defaults.
    void ReadProperties(const QVariantMap& bag);
    // The properties as the host saves them.
    QVariantMap WriteProperties() const;

    // What the bar shows now (one image pixel per screen pixel).
    const QImage& Surface() const { return m_surface; }
    // Drawing state: the left edge of the next chunk (style 0), the block's
    // next position (other styles), and the look the chunks are drawn in.
    int NextChunkLeft() const { return m_x; }
    int MarqueePosition() const { return m_lngBlockPos; }
    int AppliedLook() const { return m_intAppliedLook; }

    // The pictures of the control: the frame, a chunk image of a look (index
    // 0, 1, 2) and the blank image. Tests compare the surface with them.
    static QImage FrameImage();
    static QImage ChunkImage(int look, int index);
    static QImage BlankImage();

    static const QString kMsgMinAboveMax;
    static const QString kMsgMinBelowZero;
    static const QString kMsgMaxBelowMin;
    static const QString kMsgValueAboveMax;
    static const QString kMsgValueBelowMin;

signals:
    // A property was set ("Min", "Max", "Value", "Style", "ProgressLook"):
    // the host saves it.
    void PropertyChanged(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void UserControl_Resize();
    void InitPaint();
    void PaintContinuous();
    void PaintLastChunk();
    void PaintMarquee();
    void ApplyLook(int look);
    void PaintImage(const QImage& image, int left, int width);
    void Refuse(const QString& text);

    int m_lngMin = 0;
    int m_lngMax = 100;
    int m_lngValue = 0;
    int m_lngStyle = 0;
    int m_lngLook = 0;
    int m_intAppliedLook = -1;

    QImage m_pc[3];
    QImage m_blank;
    QImage m_surface;
    int m_W = 0;
    int m_H = 0;
    int m_cw = 0;
    int m_ch = 0;
    int m_x = 4;
    int m_lngLastValue = 0;
    int m_lngBlockPos = 4;
};
