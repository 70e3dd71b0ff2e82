// The one tally of work, which tests read.
#include "core/work_tally.h"

namespace starveling {

WorkTally work_tally;

}  // namespace starveling
