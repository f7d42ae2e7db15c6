// The run state of the display: message lines, status line, information box and the
// other areas drawn over the diagram.
#pragma once

namespace kelvor {

struct DisplayState {};

}  // namespace kelvor
