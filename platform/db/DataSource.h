#pragma once

#include <functional>
#include <vector>

namespace platform::db {

class DataSource;
class Field;
class Query;

// A control bound to a data source hears when the dataset changes state or data. Whichever of the
// two goes first, the other is left without a dangling reference.
class DataLink {
  public:
    DataLink() = default;
    DataLink(const DataLink&) = delete;
    DataLink& operator=(const DataLink&) = delete;
    virtual ~DataLink();
    virtual void stateChanged() {}
    // field is the one field whose value changed, or nullptr when the record or the rows changed.
    virtual void dataChanged(const Field* field) { (void)field; }
    DataSource* linkedSource() const { return linkedSource_; }

  private:
    friend class DataSource;
    DataSource* linkedSource_ = nullptr;
};

// Connects controls to a query and passes its notifications on to them.
class DataSource {
  public:
    explicit DataSource(Query* dataSet = nullptr);
    ~DataSource();
    DataSource(const DataSource&) = delete;
    DataSource& operator=(const DataSource&) = delete;

    Query* dataSet() const { return dataSet_; }
    void setDataSet(Query* dataSet);

    void addLink(DataLink* link);
    void removeLink(DataLink* link);

    std::function<void()> onStateChange;
    std::function<void(const Field*)> onDataChange;

  private:
    friend class Query;
    void notifyState();
    void notifyData(const Field* field);

    Query* dataSet_ = nullptr;
    std::vector<DataLink*> links_;
};

}  // namespace platform::db
