#pragma once

#include <QLabel>

namespace platform::ui {

// A borderless panel with a short text, centred over the widget it covers while work runs: it
// follows that widget's size and stays hidden otherwise.
class WaitingPanel : public QLabel {
  public:
    WaitingPanel(QWidget* covered, const char* name, const QString& text);

    // Shows it centred and lets the window repaint, so that it is seen before the work blocks.
    void showWhileWorking();

    // Shown for its lifetime: hidden again when the work ends, also when an error escapes.
    class During {
      public:
        explicit During(WaitingPanel& panel) : panel_(panel) { panel_.showWhileWorking(); }
        ~During() { panel_.hide(); }
        During(const During&) = delete;
        During& operator=(const During&) = delete;

      private:
        WaitingPanel& panel_;
    };

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void centre();
};

}  // namespace platform::ui
