// Sprites as AND/OR picture pairs, and the in-game place of the scene view.

#include "platform/surface/gdi.h"
#include "shell/frmTextLoad.h"
#include "shell/vb_arith.h"

namespace morvane {

namespace {

char16_t asciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; }

bool equalsIgnoringCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i])) return false;
    return true;
}

}  // namespace

void frmTextLoad::LoadSpritePair(const std::u16string& name, const std::u16string& ext,
                                 platform::PictureBox& andSurface, platform::PictureBox& orSurface) {
    // The last four characters decide whether the name already carries the extension.
    const std::u16string_view tail = std::u16string_view(name).substr(name.size() > 4 ? name.size() - 4 : 0);
    if (equalsIgnoringCase(tail, ext)) {
        andSurface.LoadPicture(name);
        orSurface.LoadPicture(u"m" + name);
    } else {
        andSurface.LoadPicture(name + ext);
        orSurface.LoadPicture(u"m" + name + ext);
    }
}

void frmTextLoad::DrawSprite(platform::PictureBox& dest, platform::PictureBox& andSurface,
                             platform::PictureBox& orSurface, int16_t x, int16_t y) {
    // A sprite whose files could not be loaded draws nothing: its surfaces would only hold their
    // background colour, which would paint a flat box over the scene.
    if (!andSurface.picture() || !orSurface.picture()) return;
    // Silhouette first, then the colours: the other way round the sprite itself would come out white.
    ApiResult = gdi::BitBlt(dest.hDC(), x, y, orSurface.ScaleWidth(), orSurface.ScaleHeight(), orSurface.hDC(), 0, 0,
                            platform::SRCPAINT);
    ApiResult = gdi::BitBlt(dest.hDC(), x, y, andSurface.ScaleWidth(), andSurface.ScaleHeight(), andSurface.hDC(), 0,
                            0, platform::SRCAND);
}

void frmTextLoad::CentreSceneView() {
    MainPicture.setHeight(280);
    MainPicture.setWidth(400);
    MainPicture.setTop(int(IntDiv(Form.clientHeight() - Picture1.height() - MainPicture.height(), 2)));
    MainPicture.setLeft(int(IntDiv(Form.clientWidth() - MainPicture.width(), 2)));
}

}  // namespace morvane
