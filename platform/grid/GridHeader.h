#pragma once

#include <QHeaderView>
#include <QLineEdit>

#include <functional>
#include <vector>

namespace platform::ui {

// Column headers of a grid. Sections whose model gives them a background are painted flat in it,
// with their own text colour and font, as the grid suite draws them; the others keep the style's
// look. Under the captions an optional filter row holds one text box per filterable section.
class GridHeader : public QHeaderView {
  public:
    explicit GridHeader(QWidget* parent);

    // Which sections take a filter text; the others get no box.
    void setFilterableSections(std::vector<bool> filterable);
    void setFilterRowVisible(bool visible);
    bool filterRowVisible() const { return filterRowVisible_; }
    // The box of a section, nullptr when the section takes no filter.
    QLineEdit* filterBox(int section) const;
    void clearFilterTexts();
    // Runs whenever the user changes the filter text of a section.
    std::function<void(int section, const QString& text)> onFilterEdited;

    QSize sizeHint() const override;

  protected:
    void paintSection(QPainter* painter, const QRect& rect, int section) const override;
    void updateGeometries() override;

  private:
    void placeFilterBoxes();
    int filterRowHeight() const;

    std::vector<QLineEdit*> filterBoxes_;
    bool filterRowVisible_ = false;
};

}  // namespace platform::ui
