// The generated form that shows a run-time form definition, as an attribute form of one
// feature (mode 0) or a query form (mode 1). So far it holds what it is made with: its mode,
// and the form id and name it copies at load from the run-time form request; its pages come
// with the form definition tables.
#pragma once

#include <cstdint>
#include <string>

#include "platform/forms/form.h"

class frmRTFGEN : public platform::forms::Form {
public:
    explicit frmRTFGEN(platform::forms::Module& module);

    // Set before the form loads.
    void SetFormMode(std::int16_t mode) { formMode_ = mode; }
    std::int16_t FormMode() const { return formMode_; }
    std::int32_t FormID() const { return formID_; }
    const std::string& TableName() const { return tableName_; }

protected:
    void Form_Load() override;

private:
    std::int16_t formMode_ = 0;
    std::int32_t formID_ = 0;
    std::string tableName_;
};
