#pragma once
// The device list's grid: a tree view of rows (group rows when grouped) that
// blends a translucent picture into its bottom-right corner.

#include <QPixmap>
#include <QTreeView>

namespace corvexa {

class ReportCtrl : public QTreeView {
    Q_OBJECT
public:
    explicit ReportCtrl(QWidget* parent = nullptr);

    // Picture 185; false (and no watermark) when it is missing.
    bool LoadWatermark();
    void SetWatermarkMargins(int right, int bottom) {
        rightMargin_ = right;
        bottomMargin_ = bottom;
    }
    void SetWatermarkAlpha(int alpha) { alpha_ = alpha; }
    // Where the watermark goes for a viewport of this size; empty when it does not fit.
    QRect WatermarkRect(const QSize& viewport) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap watermark_;
    int width_ = 0;
    int height_ = 0;
    int alpha_ = 255;
    int rightMargin_ = 0;
    int bottomMargin_ = 0;
};

}  // namespace corvexa
