#pragma once

#include "previewpage.h"

namespace stillmark::editing
{
/// The picture's spectrum with the chosen band drawn on it: a click on the spectrum sets the
/// inner radius, a right click the outer one.
PreviewPage *makeFftPage(PreviewPage::Translate translate);
}
