// The camera selection of DAT_FILESYSTEM and the preview lock, on a source
// opened on the simulated scanner through the real scanctl.
#include "source/tests/RealStackSource.h"

#include <atomic>
#include <thread>

namespace {

using realstack::RealStackSource;

// Drives the source through its message entry, as an application would, and then looks at the
// side, set and colour mode the object has taken on.
class CameraSelection : public RealStackSource {
public:
    TW_UINT16 ChangeDirectory(const char* name) {
        TW_FILESYSTEM fs{};
        // Copying one byte less than the field holds keeps the zero from the initialiser as
        // terminator, even for a name that fills the field.
        std::strncpy(fs.InputName, name, sizeof fs.InputName - 1);
        return Call(DAT_FILESYSTEM, MSG_CHANGEDIRECTORY, &fs);
    }
    // The application's current ICAP_PIXELTYPE.
    int64_t PixelType() {
        TW_CAPABILITY cap{ICAP_PIXELTYPE, TWON_DONTCARE16, nullptr};
        if (Call(DAT_CAPABILITY, MSG_GETCURRENT, &cap) != TWRC_SUCCESS) return -1;
        const std::vector<uint8_t> b = capstest::Take(cap.hContainer);
        // The item follows the two-byte item type, low byte first, so four bytes are needed. A
        // failed call or a shorter container gives -1, which is no pixel type.
        return b.size() >= 4 ? (b[2] | b[3] << 8) : -1;
    }
};

TEST_F(CameraSelection, NameSelectsSideSetAndPixelType) {
    const struct {
        const char* name;
        int side;
        int32_t capset, colour;
        int64_t pixelType;
    } cases[] = {
        {"/Camera_Gray_Bottom_Ext1", 1, CAPSET_MODE_1, COLOR_MODE_GRAY, TWPT_GRAY},
        {"/Camera_Color_Top", 0, CAPSET_MODE_0, COLOR_MODE_RGB, TWPT_RGB},
        {"/Camera_Bitonal_Top_Ext2", 0, CAPSET_MODE_2, COLOR_MODE_BW, TWPT_BW},
    };
    for (const auto& c : cases) {
        Open();
        ASSERT_EQ(ChangeDirectory(c.name), TWRC_SUCCESS) << c.name << " cc " << Status();
        EXPECT_EQ(ds->getCurrentSide(), c.side) << c.name;
        EXPECT_EQ(ds->getCapsetMode(), c.capset) << c.name;
        EXPECT_EQ(ds->getColorMode(), c.colour) << c.name;
        // Addressing a camera by name also has to leave multi-image output switched on for the
        // selected side.
        EXPECT_NE(ds->getMultiImageMode(), MULTIIMAGE_OFF) << c.name;
        EXPECT_EQ(PixelType(), c.pixelType) << c.name;
    }
}

TEST_F(CameraSelection, RefusedNamesAndStates) {
    const struct {
        const char* what;
        const char* name;
        TW_UINT16 cc;
    } cases[] = {
        {"lower case", "/camera_gray_top", TWCC_BADVALUE},
        {"unknown side", "/Camera_Gray_Left", TWCC_BADVALUE},
        {"suffix beyond the list", "/Camera_Gray_Top_Ext3", TWCC_BADVALUE},
        {"trailing text", "/Camera_Gray_Top/x", TWCC_BADVALUE},
    };
    for (const auto& c : cases) {
        // The return code says only that the name was refused; the condition code is asked for
        // straight afterwards, before another message can replace it.
        EXPECT_EQ(ChangeDirectory(c.name), TWRC_FAILURE) << c.what;
        EXPECT_EQ(Status(), c.cc) << c.what;
    }
    EXPECT_EQ(Call(DAT_FILESYSTEM, MSG_CHANGEDIRECTORY, nullptr), TWRC_FAILURE);
    EXPECT_EQ(Status(), TWCC_BADVALUE);

    // The name sent next is valid, so the refusal can come from the state alone: a sequence error
    // instead of a bad value.
    ds->ChangeStatusToEnabled();
    EXPECT_EQ(ChangeDirectory("/Camera_Gray_Top"), TWRC_FAILURE);
    EXPECT_EQ(Status(), TWCC_SEQERROR);
    ds->ChangeStatusToOpen();
}

TEST_F(CameraSelection, PixelTypeTheSourceDoesNotOfferIsRefused) {
    // The application limits the pixel types to bitonal and grey.
    const std::vector<uint8_t> limit = capstest::Bytes().u16(TWTY_UINT16).u32(2).u32(0).u32(0).u16(0).u16(1);
    // The record reads: two items, current index 0, default index 0, then the items 0 and 1.
    // Colour, pixel type 2, is missing, so the colour camera must be refused while the grey one
    // still works.
    capstest::AppCap constrain(ICAP_PIXELTYPE, TWON_ENUMERATION, limit);
    ASSERT_EQ(Call(DAT_CAPABILITY, MSG_SET, &constrain.cap), TWRC_SUCCESS) << Status();
    EXPECT_EQ(ChangeDirectory("/Camera_Color_Top"), TWRC_FAILURE);
    EXPECT_EQ(Status(), TWCC_BADVALUE);
    EXPECT_EQ(ChangeDirectory("/Camera_Gray_Top"), TWRC_SUCCESS) << Status();
}

TEST_F(CameraSelection, PreviewLockIsSeenFromAnotherThread) {
    EXPECT_FALSE(ds->IsPreviewing());
    // The two flags fix the order: the question is asked after the other thread holds the lock and
    // before it is told to let go.
    std::atomic<bool> held{false}, release{false};
    std::thread preview([&] {
        ds->LockPreview();
        held = true;
        while (!release) std::this_thread::yield();
        ds->UnlockPreview();
    });
    while (!held) std::this_thread::yield();
    EXPECT_TRUE(ds->IsPreviewing());
    release = true;
    preview.join();
    // Joining first guarantees that the unlock has happened.
    EXPECT_FALSE(ds->IsPreviewing());
    // The owner itself is not told that a preview runs.
    ds->LockPreview();
    EXPECT_FALSE(ds->IsPreviewing());
    ds->UnlockPreview();
}

TEST_F(CameraSelection, BrevikModeFollowsTheApplicationsProductName) {
    EXPECT_FALSE(ds->IsBrevikMode());
    // The old object is closed before its replacement is built, since the assignment constructs
    // the new object before it destroys the old one. The fixture's open flag is kept in step by
    // hand.
    Call(DAT_IDENTITY, MSG_CLOSEDS, &src);
    open = false;
    // The name has to be in the identity before the object is constructed from it.
    std::strcpy(app.ProductName, "Zorq Orlami PRO (Brevik mode)");
    ds = std::make_unique<CTWAINDS_Vondra>(app);
    ASSERT_EQ(ds->Initialize(), 0);
    ASSERT_EQ(Call(DAT_IDENTITY, MSG_OPENDS, &src), TWRC_SUCCESS);
    open = true;
    EXPECT_TRUE(ds->IsBrevikMode());
}

}  // namespace
