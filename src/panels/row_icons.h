// The icons drawn at the left of the rows: the two of the main form's image list and the icons
// the desktop gives for objects, cached by type for the whole run.
#pragma once

#include <array>
#include <functional>
#include <string>

#include <QIcon>

namespace texorel::panels {

class RowIconCache {
  public:
    RowIconCache();
    ~RowIconCache();
    RowIconCache(const RowIconCache&) = delete;
    RowIconCache& operator=(const RowIconCache&) = delete;

    // ImageList1: entry 0 is drawn for "..", entry 1 for the images of an MMP file.
    const QIcon& ImageListIcon(int entry) const;

    // The icon stored under the key; on a miss `ask` is called once and its answer (possibly
    // a null icon) is kept under the key until Clear.
    QIcon Lookup(const std::string& key, const std::function<QIcon()>& ask);

    void Clear();

  private:
    struct Map;
    std::array<QIcon, 2> imageList_;
    Map* map_;
};

}  // namespace texorel::panels
