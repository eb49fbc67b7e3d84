#pragma once

#include <vector>

#include "previewpage.h"

/// The two sets of pages the Editing dialog's menu opens.
namespace stillmark::editing
{
enum class PreviewSet
{
    /// "Color Adjust ...": twelve colour and tone pages.
    ColorAdjust,
    /// "Effects ...": nine filter and geometry pages.
    Effects,
};

/// New pages of the set, in menu order, without a parent.
std::vector<PreviewPage *> makePages(PreviewSet set, const PreviewPage::Translate &translate);
}
