// The line enquiry on the real main window and document: opened by a double tap on a line,
// its geometry and layer changed and applied as the user does; what lands in the document,
// the area's table and the undo list read back.
#include <gtest/gtest.h>

#include "vanilla/editing/frmPolylineEnquiry.h"
#include "vanilla/editing/tests/enquiry_testing.h"

namespace {

using namespace enquiry_testing;

class PolylineEnquiry : public EnquiryWindowTest {};

}  // namespace
