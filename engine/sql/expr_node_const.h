#pragma once
// TDVXExprNodeConst: a constant (a literal of the SQL text, a parameter's
// value, NULL, TRUE or FALSE). Its result is the constant itself.
#include <string>
#include <utility>

#include "engine/sql/expr_node.h"

namespace dvx {

class TDVXExprNodeConst : public TDVXExprNode {
 public:
  explicit TDVXExprNodeConst(const TDVXVariant& value);

  const TDVXVariant& Evaluate() override { return result_; }
  int GetDataType() override;
  // Characters of a string constant; 0 for other constants.
  int32_t GetDataSize() override;

  const TDVXVariant& Value() const { return result_; }
  // For Prepare and the partial-match rule of filters, which fit the
  // constant to what it is compared with.
  TDVXVariant& MutableValue() { return result_; }
  bool IsStringConstant() const;

  // The parameter whose value the constant took when it was parsed ("":
  // a literal, or a parameter's value the parse looked into, which a new
  // value may not simply replace). A prepared statement puts each new
  // value of the parameter here instead of parsing its text again.
  const std::string& Parameter() const { return parameter_; }
  void SetParameter(std::string name) { parameter_ = std::move(name); }
  void Rebind(const TDVXVariant& value) { result_.Assign(value, true); }

 private:
  std::string parameter_;
};

}  // namespace dvx
