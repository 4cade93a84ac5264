#pragma once

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QString>

#include <vector>

namespace testkit {

// A cell's roles asked in one call, as a view asks them to draw the cell. Each role first holds a
// stale value, which the model must replace or clear.
inline std::vector<QModelRoleData> askTogether(const QAbstractItemModel& model, const QModelIndex& cell,
                                               const std::vector<int>& roles) {
    std::vector<QModelRoleData> asked(roles.begin(), roles.end());
    for (QModelRoleData& roleData : asked)
        roleData.setData(QStringLiteral("left from before"));
    model.multiData(cell, asked);
    return asked;
}

// Expects each answer of askTogether to be what data() answers for its role alone.
inline void expectEachAsAlone(const QAbstractItemModel& model, const QModelIndex& cell,
                              const std::vector<QModelRoleData>& asked) {
    for (const QModelRoleData& roleData : asked)
        EXPECT_EQ(roleData.data(), model.data(cell, roleData.role()))
            << "role " << roleData.role() << " of row " << cell.row() << ", column " << cell.column();
}

}  // namespace testkit
