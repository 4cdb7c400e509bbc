// The column headers of a panel: each a small bevelled panel with a caption, laid out left to
// right in the header bar by their widths, the last one filling the rest of the bar.
#pragma once

#include <vector>

#include <QColor>
#include <QRect>
#include <QString>
#include <QWidget>

class QMouseEvent;

namespace texorel::panels {

class HeaderCell : public QWidget {
    Q_OBJECT

  public:
    // The three looks of a header: as designed (raised), the sort column's (lowered outer
    // bevel on cream) and that of a header that lost the sort mark (no bevel, button face).
    enum class Look { Designed, Lowered, Space };

    HeaderCell(const QString& objectName, Qt::Alignment alignment, QWidget* parent);

    void SetCaption(const QString& caption);
    const QString& Caption() const { return caption_; }
    Qt::Alignment Alignment() const { return alignment_; }

    // true: lowered outer bevel and cream; false: no bevel and the button-face colour.
    void SetLowered(bool lowered);
    bool IsLowered() const { return look_ == Look::Lowered; }
    Look CurrentLook() const { return look_; }
    QColor Colour() const;

    // The small upward arrow at the right end of the header that tells the sort column (the
    // rows are always sorted ascending); the caption keeps clear of it.
    void SetSortArrow(bool shown);
    bool ShowsSortArrow() const { return sortArrow_; }
    // Where the arrow is drawn, in the header's own pixels (empty when the header is too small).
    QRect SortArrowRect() const;

    // The width the header bar gives this cell (the last cell of a bar fills the rest whatever
    // this says). Setting it lays out the bar again.
    void SetColumnWidth(int width);
    int ColumnWidth() const { return columnWidth_; }

  signals:
    void MousePressed(QMouseEvent* event);
    void MouseMoved(QMouseEvent* event);
    void MouseReleased(QMouseEvent* event);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    QString caption_;
    Qt::Alignment alignment_;
    Look look_ = Look::Designed;
    bool sortArrow_ = false;
    int columnWidth_ = 50;
};

// The header bar: places its HeaderCell children left to right, in the order they were added,
// each as wide as its ColumnWidth, the last one to the bar's right edge; all as high as the bar.
class HeaderBar : public QWidget {
    Q_OBJECT

  public:
    explicit HeaderBar(const QString& objectName, QWidget* parent);
    void AddCell(HeaderCell* cell);
    void LayOutCells();

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    std::vector<HeaderCell*> cells_;
};

}  // namespace texorel::panels
