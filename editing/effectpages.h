#pragma once

#include "previewpage.h"

/// The effect pages that keep the picture's size.
namespace stillmark::editing
{
PreviewPage *makeUserFilterPage(PreviewPage::Translate translate);
PreviewPage *makeBumpMapPage(PreviewPage::Translate translate);
PreviewPage *makeLensPage(PreviewPage::Translate translate);
PreviewPage *makeMorphPage(PreviewPage::Translate translate);
PreviewPage *makeOtherEffectsPage(PreviewPage::Translate translate);
}
