#pragma once

class SnapshotWalk;

// Review runs of the framework's windows that the console never opens: the search dialogs other
// than the API search, the filter builder and its error boxes, a listing preview of several pages, the error
// dialog with its technical-text menu, the accounting inconsistency report and the message boxes.
// Each is opened on the demo database as a caller of the framework would, and the walk draws it.
class FrameworkReview {
  public:
    explicit FrameworkReview(SnapshotWalk& walk) : walk_(walk) {}
    void run();

  private:
    void searchDialogs();
    void browseWindow();
    void errorDialog();
    void inconsistencyReport();
    void messageBoxes();

    SnapshotWalk& walk_;
};
