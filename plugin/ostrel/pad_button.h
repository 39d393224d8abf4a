#pragma once
// A button drawn from three pictures of the plug-in's artwork (normal,
// pressed, hovered) at its top-left corner; its transparent parts show the
// window behind it.

#include <QPixmap>
#include <QPushButton>

#include <array>

namespace ostrel {

class CPadButton : public QPushButton {
    Q_OBJECT
public:
    explicit CPadButton(QWidget* parent = nullptr);

    // The pictures firstId, firstId + 1, firstId + 2 of the "ostrel" artwork; false when one is missing.
    bool SetPictures(int firstId);
    // The picture shown now: 0 normal, 1 pressed, 2 hovered.
    int ShownPicture() const;
    bool HasPictures() const { return !pictures_[0].isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::array<QPixmap, 3> pictures_;
};

}  // namespace ostrel
