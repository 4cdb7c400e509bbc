#include "panels/row_icons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "imaging/string_node.h"

namespace texorel::panels {

namespace {

// The two pictures of the image list, drawn in code on a 16 x 16 grid and scaled to the size
// asked for. Drawing happens only when an icon is painted, so the icons can be made before the
// application object exists.
enum class Picture { FolderUp, Texture };

void DrawFolderUp(QPainter& painter) {
    // A folder with a tab, and an arrow pointing up and to the left (back to the parent).
    painter.setPen(QColor(0x8A, 0x6A, 0x10));
    painter.setBrush(QColor(0xF6, 0xD3, 0x5B));
    painter.drawRect(QRectF(1.5, 5.5, 13, 9));
    painter.drawRect(QRectF(1.5, 3.5, 5, 2));
    painter.setPen(QPen(QColor(0x10, 0x70, 0x20), 2));
    painter.setBrush(Qt::NoBrush);
    QPainterPath arrow;
    arrow.moveTo(11, 12);
    arrow.lineTo(11, 8);
    arrow.lineTo(6, 8);
    painter.drawPath(arrow);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x10, 0x70, 0x20));
    const QPointF head[3] = {{3.5, 8}, {7, 5}, {7, 11}};
    painter.drawPolygon(head, 3);
}

void DrawTexture(QPainter& painter) {
    // A framed tile of four colour squares: a texture in a container.
    const QColor tiles[4] = {QColor(0xD0, 0x40, 0x30), QColor(0x30, 0x90, 0xD0),
                             QColor(0x40, 0xB0, 0x40), QColor(0xE0, 0xC0, 0x30)};
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 4; ++i) {
        painter.setBrush(tiles[i]);
        painter.drawRect(QRectF(2 + 6 * (i % 2), 2 + 6 * (i / 2), 6, 6));
    }
    painter.setPen(QColor(0x30, 0x30, 0x30));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(1.5, 1.5, 13, 13));
}

class PictureEngine : public QIconEngine {
  public:
    explicit PictureEngine(Picture picture) : picture_(picture) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->translate(rect.topLeft());
        painter->scale(rect.width() / 16.0, rect.height() / 16.0);
        if (picture_ == Picture::FolderUp)
            DrawFolderUp(*painter);
        else
            DrawTexture(*painter);
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    QIconEngine* clone() const override { return new PictureEngine(picture_); }

  private:
    Picture picture_;
};

}  // namespace

// The icons by key: a string-node tree of icons, the same map as the image-information cache.
struct RowIconCache::Map {
    StringNodeTree<QIcon> icons;
};

RowIconCache::RowIconCache()
    : imageList_{QIcon(new PictureEngine(Picture::FolderUp)),
                 QIcon(new PictureEngine(Picture::Texture))},
      map_(new Map) {}

RowIconCache::~RowIconCache() {
    delete map_;
}

const QIcon& RowIconCache::ImageListIcon(int entry) const {
    return imageList_[entry == 1 ? 1 : 0];
}

QIcon RowIconCache::Lookup(const std::string& key, const std::function<QIcon()>& ask) {
    if (std::optional<QIcon> found = StringNodeLookup(map_->icons, key)) return *found;
    QIcon icon = ask();
    // A key the tree cannot hold (a 0 byte, a full node) is simply not kept.
    StringNodeInsert(map_->icons, key, icon);
    return icon;
}

void RowIconCache::Clear() {
    StringNodeFree(map_->icons);
}

}  // namespace texorel::panels
