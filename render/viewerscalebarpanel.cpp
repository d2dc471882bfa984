#include "render/viewerscalebarpanel.h"
