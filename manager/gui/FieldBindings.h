#pragma once
// A page's fields bound to the text members of its values, so that copying in and out is
// one table per dialog instead of a line per field written twice.

#include <QLineEdit>
#include <vector>

#include "base/Text.h"
#include "base/gui/QtText.h"
#include "manager/gui/PageRows.h"

namespace korvane {

template <typename Values>
class FieldBindings {
 public:
  // Binds field to member and returns the field.
  QLineEdit* Bind(QLineEdit* field, Text Values::*member) {
    rows_.push_back({field, member});
    return field;
  }
  void Put(const Values& values) const {
    for (const Row& row : rows_) PutText(row.field, ToQString(values.*row.member));
  }
  void Take(Values& values) const {
    for (const Row& row : rows_) values.*row.member = FromQString(row.field->text());
  }

 private:
  struct Row {
    QLineEdit* field;
    Text Values::*member;
  };
  std::vector<Row> rows_;
};

}  // namespace korvane
