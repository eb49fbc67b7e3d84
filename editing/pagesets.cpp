/*
 * Creates the pages of a preview set by calling a table of factory functions in order, handing
 * each a copy of the translation.
 */
#include "pagesets.h"

#include "colourpages.h"
#include "effectpages.h"
#include "fftpage.h"
#include "geometrypages.h"
#include "tonepages.h"

namespace stillmark::editing
{

std::vector<PreviewPage *> makePages(PreviewSet set, const PreviewPage::Translate &translate)
{
    using Factory = PreviewPage *(*)(PreviewPage::Translate);
    // The order here is the order of the returned pages, and so of the rows in the preview
    // window's list.
    static const Factory colour[]
        = { makeContrastPage, makeHsvPage, makeHslPage, makeRgbPage, makeEqualizePage, makeFftPage, makeGammaPage,
              makeSharpenPage, makeAutoEnhancePage, makeColorCurvePage, makeLevelsPage, makeOtherColorPage };
    static const Factory effects[] = { makeUserFilterPage, makeBumpMapPage, makeLensPage, makeMorphPage, makeRotatePage,
        makeResizePage, makeSoftShadowPage, makeCropPage, makeOtherEffectsPage };
    std::vector<PreviewPage *> pages;
    if (set == PreviewSet::ColorAdjust) {
        for (Factory make : colour)
            pages.push_back(make(translate));
    } else {
        // Any set other than ColorAdjust ends up here.
        for (Factory make : effects)
            pages.push_back(make(translate));
    }
    return pages;
}

}
