#include "data/ReferenceLists.h"

TReferenceLists* TReferenceLists::notice() {
    static TReferenceLists instance;
    return &instance;
}
