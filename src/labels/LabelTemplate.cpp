#include "LabelTemplate.h"
