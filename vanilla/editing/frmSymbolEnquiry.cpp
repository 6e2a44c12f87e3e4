#include "vanilla/editing/frmSymbolEnquiry.h"

frmSymbolEnquiry::frmSymbolEnquiry(platform::forms::Module& module) : frmEnquiry(module, "SymbolEnquiry") {}
