/*
 * Builds the "Video" page of OpenGL settings: a column of named check boxes on the left, the
 * mipmap, lightmap and particle groups on the right, and steppers, a screen-size list and
 * texture-mode lists below. Each stepper's OnClick handler writes its readout text, and the mipmap
 * and lightmap handlers also pick picture frames, which animate varies at random. The page's and
 * groups' contents margins are worked out again after font, style, polish and resize events so the
 * contents rise into the caption bands. The particle master box and the colour legend sit outside
 * any layout and are placed by hand whenever the groups move or resize. The resolution list puts
 * the original modes first, then added sizes; a kept index and size pair lets restore_resolution
 * put back the last choice.
 */
#include "window/pages/opengl_page.h"

#include "core/common/readout.h"
#include "core/config/screen_size.h"
#include "core/settings/keys.h"
#include "window/local_text.h"
#include "window/pages/page_kit.h"
#include "window/pictures.h"
#include "window/settings_binding.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <algorithm>
#include <initializer_list>
#include <optional>
#include <vector>

namespace corvane::ui {

using page_kit::caption;
using page_kit::named;
using page_kit::readout;
using page_kit::row;

namespace {

using page_kit::colour;
using page_kit::enable;

// Item data given to addItem lands under Qt::UserRole, so this is where each resolution item's
// size text lives; findData and itemData look it up here.
constexpr int SizeRole = Qt::UserRole;
// How far the groups on the right rise into the page caption's band.
constexpr int PageRise = 7;
// Items with an index below this count are the original modes; every item from this index on is an
// added size. Computed once at static initialisation.
const int OriginalModeCount = static_cast<int>(corvane::original_modes().size());

// The mipmap thresholds: levels below 0.8, 0.8 to 1.7, 1.8 and above.
int mipmap_level(int position)
{
    // Positions count tenths: 7 gives level 0, 8 and 17 give level 1, 18 and above give level 2.
    return position < 8 ? 0 : position < 18 ? 1 : 2;
}

int draw(std::mt19937 &generator, int low, int high)
{
    // Both bounds are inclusive, so draw(g, 0, 4) yields one of five values.
    return std::uniform_int_distribution<int>(low, high)(generator);
}

// Where a group box's contents begin: where its style puts them, `rise` pixels higher. The
// caption stands at the left of the top edge, and the controls beside it or just below keep
// the places of their design; the rise stays the same whatever the font.
void raise_contents(QGroupBox *g, const QStyleOptionGroupBox &option, int rise)
{
    // The contents rect is in the group's own coordinates; each margin is its distance from
    // option.rect. If the style puts contents 20 px below the top and rise is 7, the top margin is
    // 13; a rise larger than the band clamps the margin to 0.
    const QRect inner = g->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxContents, g);
    const QRect outer = option.rect;
    g->setContentsMargins(inner.left() - outer.left(), std::max(0, inner.top() - outer.top() - rise),
                          outer.right() - inner.right(), outer.bottom() - inner.bottom());
}

bool works_margins_out(const QEvent *event)
{
    // These are the events after which the style's contents rect may differ, because the font, the
    // style or the size has changed.
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::Polish:
    case QEvent::Resize:
        return true;
    default:
        return false;
    }
}

// A group of the page whose contents rise into its caption's band.
class RisenGroup : public QGroupBox
{
public:
    // Lifting in the constructor gives correct margins before the first layout pass; event keeps
    // them current afterwards.
    RisenGroup(const QString &title, QWidget *parent, int rise) : QGroupBox(title, parent), rise_(rise) { lift(); }

protected:
    bool event(QEvent *event) override
    {
        // The base class handles the event first, so a new font or style is already in effect when
        // the margins are measured.
        const bool done = QGroupBox::event(event);
        if (works_margins_out(event))
            lift();
        return done;
    }

private:
    void lift()
    {
        QStyleOptionGroupBox option;
        initStyleOption(&option);
        raise_contents(this, option, rise_);
    }
    int rise_;
};

QGroupBox *group(const char *name, const QString &title, QWidget *parent, int rise = 0)
{
    // A rise of 0 leaves a plain group box with the style's own margins.
    if (rise > 0)
        return named(new RisenGroup(title, parent, rise), name);
    return named(new QGroupBox(title, parent), name);
}

TReadout *readoutLabel(TReadout **field, const char *name, const QString &text, QWidget *parent, int width,
                       int height)
{
    *field = named(new TReadout(text, parent), name);
    row(*field, width, height);
    // Returns the same widget it stored through field, so the page member is set either way.
    return *field;
}

TUpDown *stepper(TUpDown **field, const char *name, int max, int pos, QWidget *parent, int width, int height)
{
    *field = named(new TUpDown(0, max, pos, parent), name);
    (*field)->setFixedSize(width, height);
    // The page member is set through field as a side effect; the callers below ignore the return.
    return *field;
}

// A check box or radio button keeps the row height of its design, and its text's width.
template <typename B>
B *box(B **field, const char *name, const QString &text, QWidget *parent, bool ticked, int width = 0)
{
    *field = named(new B(text, parent), name);
    (*field)->setChecked(ticked);
    // Every box gets the same 16-pixel row height; width 0 is passed when the caller gives none.
    row(*field, width, 16);
    return *field;
}

QStringList list(std::initializer_list<const char *> items)
{
    QStringList out;
    for (const char *i : items)
        out << QString::fromLatin1(i);
    return out;
}

// An empty column of a grid, the fixed gap between the columns on either side.
void gap(QGridLayout *grid, int column, int width)
{
    // The column holds no widget; its minimum width alone makes the gap.
    grid->setColumnMinimumWidth(column, width);
}

} // namespace

// The steps run in order: widgets and layouts first, then drawers, accessible names and handlers,
// then the lists are filled and the default screen size chosen, and only at the end are the event
// filters installed and the margins and overlays placed, since those need every group and legend
// word to exist.
OpenGLPage::OpenGLPage(QWidget *parent) : QGroupBox(QStringLiteral("Video"), parent)
{
    setObjectName(QStringLiteral("Frame_Video"));
    {
        // The page and everything on it keep a light silver palette of their own, text and
        // fields included, so the page reads the same under a dark desktop palette.
        const QColor silver(0xC0, 0xC0, 0xC0);
        // Button and window colours are both silver; the roles set below override the rest.
        QPalette pal(silver, silver);
        pal.setColor(QPalette::Base, Qt::white);
        pal.setColor(QPalette::AlternateBase, QColor(0xE8, 0xE8, 0xE8));
        pal.setColor(QPalette::ToolTipBase, QColor(0xFF, 0xFF, 0xDC));
        pal.setColor(QPalette::ToolTipText, Qt::black);
        pal.setColor(QPalette::PlaceholderText, QColor(0x60, 0x60, 0x60));
        pal.setColor(QPalette::Highlight, QColor(0x00, 0x00, 0x80));
        pal.setColor(QPalette::HighlightedText, Qt::white);
        // Disabled text turns grey, which is how the particle controls look when cl_particles is
        // cleared.
        for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            pal.setColor(QPalette::Disabled, role, QColor(0x80, 0x80, 0x80));
        setPalette(pal);
        // Without background filling the page would show its parent's colour behind the silver
        // palette.
        setAutoFillBackground(true);
    }

    // ---- The switches, in a column down the left ----
    const QColor green(0x00, 0x80, 0x00), olive(0x80, 0x80, 0x00), red(0xFF, 0x00, 0x00);
    // An empty colour is invalid, so those boxes keep the palette's text colour.
    struct Box { TCheckBox **field; const char *name; bool ticked; QColor color; };
    const Box boxes[] = {
        {&gl_3dlabs_broken, "gl_3dlabs_broken", true, {}},
        {&gl_allow_software, "gl_allow_software", false, {}},
        {&gl_bitdepth, "gl_bitdepth", false, {}},
        {&gl_clear, "gl_clear", false, {}},
        {&gl_cull, "gl_cull", false, green},
        {&gl_ext_compiled_vertex_array, "gl_ext_compiled_vertex_array", false, green},
        {&gl_ext_multitexture, "gl_ext_multitexture", true, {}},
        {&gl_ext_palettedtexture, "gl_ext_palettedtexture", false, {}},
        {&gl_ext_point_parameters, "gl_ext_point_parameters", true, green},
        {&gl_ext_swapinterval, "gl_ext_swapinterval", true, {}},
        {&gl_finish, "gl_finish", false, {}},
        {&gl_flashblend, "gl_flashblend", false, green},
        {&gl_lightmap, "gl_lightmap", false, olive},
        {&gl_lockpvs, "gl_lockpvs", false, olive},
        {&gl_log, "gl_log", false, olive},
        {&gl_nobind, "gl_nobind", false, olive},
        {&gl_nosubimage, "gl_nosubimage", false, {}},
        {&gl_polyblend, "gl_polyblend", true, {}},
        {&gl_round_down, "gl_round_down", false, {}},
        {&gl_saturatelighting, "gl_saturatelighting", false, olive},
        {&gl_shadows, "gl_shadows", false, red},
        {&gl_showtris, "gl_showtris", false, olive},
        {&gl_vertex_arrays, "gl_vertex_arrays", false, red},
        {&gl_ztrick, "gl_ztrick", false, {}},
    };
    // The first fifteen stand beside the groups; the short names below them leave room on
    // their right for the steppers and lists.
    constexpr int BesideTheGroups = 15;
    auto *upperSwitches = new QVBoxLayout;
    auto *lowerSwitches = new QVBoxLayout;
    // No spacing, so the 16-pixel rows sit flush one below the other.
    upperSwitches->setSpacing(0);
    lowerSwitches->setSpacing(0);
    // Keeps the first switch clear of the page caption.
    upperSwitches->addSpacing(6);
    int index = 0;
    for (const Box &b : boxes) {
        TCheckBox *c = box(b.field, b.name, QString::fromLatin1(b.name), this, b.ticked);
        if (b.color.isValid())
            page_kit::setTextColor(c, b.color);
        (index++ < BesideTheGroups ? upperSwitches : lowerSwitches)->addWidget(c, 0, Qt::AlignLeft);
    }
    upperSwitches->addStretch(1);
    lowerSwitches->addStretch(1);

    // ---- Mipmap levels: a caption, a stepper and its readout, a picture on their right ----
    Frame_Mipmap = group("Frame_Mipmap", QStringLiteral("Mipmap level"), this, 2);
    auto *mipmaps = new QHBoxLayout(Frame_Mipmap);
    mipmaps->setContentsMargins(1, 0, 0, 1);
    mipmaps->setSpacing(0);
    {
        // frames is the picture's frame count: the player picture has three frames for each of
        // three levels, since animate picks 1 + 3 × level plus 0 to 2, giving frames 1 to 9;
        // texture and sky show one frame per level, 1 + level.
        struct M { TUpDown **ud; TReadout **txt; TPicture **img; int frames; const char *ud_n; const char *txt_n; const char *img_n; const char *caption; };
        const M ms[] = {
            {&mipmap_pl_updown, &mipmap_pl_txt, &mipmap_player_img, 9, "mipmap_pl_updown", "mipmap_pl_txt", "mipmap_player_img", "Player"},
            {&mipmap_texture_updown, &mipmap_texture_txt, &mipmap_texture_img, 3, "mipmap_texture_updown", "mipmap_texture_txt", "mipmap_texture_img", "Texture"},
            {&mipmap_sky_updown, &mipmap_sky_txt, &mipmap_sky_img, 3, "mipmap_sky_updown", "mipmap_sky_txt", "mipmap_sky_img", "Sky"},
        };
        for (const M &m : ms) {
            QLabel *above = caption(QString::fromLatin1(m.caption), Frame_Mipmap);
            page_kit::atLeast(above, 40, 14);
            // Each mipmap stepper runs from 0 to 40 and starts at 0, matching the "0.0" readout.
            stepper(m.ud, m.ud_n, 40, 0, Frame_Mipmap, 13, 18);
            readoutLabel(m.txt, m.txt_n, QStringLiteral("0.0"), Frame_Mipmap, 22, 16);
            *m.img = named(new TPicture(m.frames, Frame_Mipmap), m.img_n);
            (*m.img)->setFixedSize(32, 32);
            // Each picture stands right of its stepper.
            auto *column = new QGridLayout;
            column->setSpacing(0);
            // The caption spans the four columns over the stepper, gaps and readout; the picture
            // fills column 4 across all three rows, aligned to the bottom so it sits beside the
            // stepper.
            column->addWidget(above, 0, 0, 1, 4, Qt::AlignLeft | Qt::AlignTop);
            column->setRowMinimumHeight(1, 1);
            column->addWidget(*m.ud, 2, 0);
            gap(column, 1, 1);
            column->addWidget(*m.txt, 2, 2);
            gap(column, 3, 7);
            column->addWidget(*m.img, 0, 4, 3, 1, Qt::AlignBottom);
            mipmaps->addLayout(column);
        }
        mipmaps->addStretch(1);
    }

    // What the names' colours mean, on the page's top edge beside its caption: three words in
    // their colours, small so that they fit above the first group.
    {
        const struct
        {
            const char *name, *text;
            QColor color;
        } words[] = {{"colour_legend", "green: faster", green},
                     {"colour_legend_olive", "olive: for testing", olive},
                     {"colour_legend_red", "red: slower", red}};
        // legend_[i] always matches words[i]; the words are children of the page outside any
        // layout, and place_overlays positions them.
        for (int i = 2; i >= 0; --i) {
            auto *word = named(new QLabel(QString::fromLatin1(words[i].text), this), words[i].name);
            QFont small = word->font();
            small.setPointSize(7);
            word->setFont(small);
            page_kit::setTextColor(word, words[i].color);
            word->setToolTip(QStringLiteral("Green names make the game faster; olive ones are for testing and "
                                            "change the look; red ones slow it down or do not work on every card."));
            legend_[i] = word;
        }
        // The first word alone carries the accessible name for all three colours.
        legend_[0]->setAccessibleName(QStringLiteral("Name colours: green, faster; olive, for testing, changes the "
                                                     "look; red, slower or not safe on every card"));
    }

    // ---- Lightmap: the three kinds in a row, gl_dynamic below, the lamp on the right ----
    Frame_Lightmap = group("Frame_Lightmap", QStringLiteral("Lightmap"), this, 3);
    // The box template takes its type from each field, so these create whatever type the lightmap
    // members are; their widths are fixed to the design.
    box(&lightmap_mono, "lightmap_mono", QStringLiteral("mono"), Frame_Lightmap, true, 58);
    box(&lightmap_color, "lightmap_color", QStringLiteral("color"), Frame_Lightmap, false, 56);
    box(&lightmap_1, "lightmap_1", QStringLiteral("1"), Frame_Lightmap, false, 34);
    page_kit::setTextColor(lightmap_1, olive);
    box(&gl_dynamic, "gl_dynamic", QStringLiteral("gl_dynamic"), Frame_Lightmap, true, 100);
    // Six frames: animate uses 1 to 3 for mono and 4 to 6 for colour.
    litemap_img = named(new TPicture(6, Frame_Lightmap), "litemap_img");
    litemap_img->setFixedSize(32, 32);
    {
        auto *kinds = new QHBoxLayout;
        kinds->setSpacing(4);
        kinds->addWidget(lightmap_mono);
        kinds->addWidget(lightmap_color);
        kinds->addWidget(lightmap_1);
        auto *grid = new QGridLayout(Frame_Lightmap);
        grid->setContentsMargins(5, 0, 5, 1);
        grid->setSpacing(0);
        grid->addLayout(kinds, 0, 0, Qt::AlignLeft);
        grid->addWidget(gl_dynamic, 1, 0, Qt::AlignLeft);
        // The stretching middle column pushes the lamp picture to the group's right edge.
        grid->setColumnStretch(1, 1);
        grid->addWidget(litemap_img, 0, 2, 2, 1, Qt::AlignTop);
        grid->setRowStretch(2, 1);
    }

    // ---- Particles: the master box on the group's top edge, six steppers with readouts ----
    frame_particle = group("frame_particle", QString(), this);
    cl_particles = named(new TCheckBox(QStringLiteral("cl_particles"), this), "cl_particles");
    cl_particles->setChecked(true);
    // The filled background hides the group's frame line where the box crosses it.
    cl_particles->setAutoFillBackground(true);
    page_kit::setTextColor(cl_particles, red);
    {
        auto *rows = new QGridLayout(frame_particle);
        rows->setContentsMargins(9, 9, 5, 0);
        rows->setSpacing(0);
        struct S { TUpDown **ud; TReadout **txt; const char *name; const char *txt_n; int pos; QString text; };
        const S ss[] = {
            {&gl_particle_att_a, &gl_particle_att_a_txt, "gl_particle_att_a", "gl_particle_att_a_txt", 1, QStringLiteral("0.01")},
            {&gl_particle_att_b, &gl_particle_att_b_txt, "gl_particle_att_b", "gl_particle_att_b_txt", 0, QStringLiteral("0.00")},
            {&gl_particle_att_c, &gl_particle_att_c_txt, "gl_particle_att_c", "gl_particle_att_c_txt", 1, QStringLiteral("0.01")},
            {&gl_particle_max_size, &gl_particle_max_size_txt, "gl_particle_max_size", "gl_particle_max_size_txt", 40, QStringLiteral("40")},
            {&gl_particle_min_size, &gl_particle_min_size_txt, "gl_particle_min_size", "gl_particle_min_size_txt", 2, QStringLiteral("2")},
            {&gl_particle_size, &gl_particle_size_txt, "gl_particle_size", "gl_particle_size_txt", 40, QStringLiteral("40")},
        };
        int row = 0;
        for (const S &s : ss) {
            QLabel *name = caption(QString::fromLatin1(s.name), frame_particle);
            page_kit::atLeast(name, 0, 17);
            // Particle steppers run from 0 to 99, starting at each row's pos.
            stepper(s.ud, s.name, 99, s.pos, frame_particle, 14, 17);
            readoutLabel(s.txt, s.txt_n, s.text, frame_particle, 30, 15);
            rows->addWidget(name, row, 0);
            rows->addWidget(*s.ud, row, 2);
            rows->addWidget(*s.txt, row, 4, Qt::AlignVCenter);
            ++row;
        }
        // Column 1 takes the spare width, so the names stay left and each stepper and readout stay
        // right; the gap still keeps it at least 6 pixels.
        rows->setColumnStretch(1, 1);
        gap(rows, 1, 6);
        gap(rows, 3, 2);
        // A stretching row after the last one keeps the six rows packed at the top.
        rows->setRowStretch(row, 1);
    }

    // ---- Steppers in two columns, the screen size, the texture modes ----
    auto *steppers = new QGridLayout;
    steppers->setSpacing(0);
    {
        struct S { TUpDown **ud; TReadout **txt; const char *name; const char *txt_n; const char *caption; int pos; QString text; int row; int column; };
        // The caption can differ from the object name: the Brightness stepper is shown and spoken
        // as vid_gamma.
        const S ss[] = {
            {&intensity, &intensity_txt, "intensity", "intensity_txt", "intensity", 20, QStringLiteral("2.0"), 0, 0},
            {&gl_modulate, &gl_modulate_txt, "gl_modulate", "gl_modulate_txt", "gl_modulate", 10, QStringLiteral("1.0"), 0, 5},
            {&gl_swapinterval, &gl_swapinterval_txt, "gl_swapinterval", "gl_swapinterval_txt", "gl_swapinterval", 10, QStringLiteral("1.0"), 2, 0},
            {&Brightness, &Brightness_txt, "Brightness", "Brightness_txt", "vid_gamma", 10, QStringLiteral("1.0"), 2, 5},
        };
        for (const S &s : ss) {
            QLabel *name = caption(QString::fromLatin1(s.caption), this, Qt::AlignRight | Qt::AlignVCenter);
            page_kit::atLeast(name, 0, 20);
            stepper(s.ud, s.name, 100, s.pos, this, 14, 20);
            readoutLabel(s.txt, s.txt_n, s.text, this, 28, 16);
            steppers->addWidget(name, s.row, s.column);
            steppers->addWidget(*s.ud, s.row, s.column + 2);
            steppers->addWidget(*s.txt, s.row, s.column + 4, Qt::AlignVCenter);
        }
        // Caption, gap, stepper, gap, readout; the second column's caption takes what is left.
        for (int column : {0, 5}) {
            gap(steppers, column + 1, 4);
            gap(steppers, column + 3, 2);
        }
        // The 86-pixel minimum also lines up the gl_mode caption, which shares column 0.
        steppers->setColumnMinimumWidth(0, 86);
        steppers->setColumnStretch(5, 1);
        steppers->setRowMinimumHeight(1, 3);
        steppers->setRowMinimumHeight(3, 4);
    }

    // The gl_mode row shares the first column's edge.
    QLabel *mode = caption(QStringLiteral("gl_mode"), this, Qt::AlignRight | Qt::AlignVCenter);
    resolution = named(new TComboBox(this), "resolution");
    resolution->setMinimumSize(106, 22);
    Full_screen = named(new TCheckBox(QStringLiteral("Full screen"), this), "Full_screen");
    Full_screen->setChecked(true);
    page_kit::atLeast(Full_screen, 0, 22);
    {
        auto *size = new QHBoxLayout;
        size->setSpacing(6);
        size->addWidget(resolution);
        size->addWidget(Full_screen);
        size->addStretch(1);
        steppers->addWidget(mode, 4, 0);
        // The list and the full-screen box span columns 2 to 9, starting at the first stepper's
        // edge.
        steppers->addLayout(size, 4, 2, 1, 8);
    }

    QLabel *textureCaption = caption(QStringLiteral("gl_texturemode"), this);
    Texture_mode = named(new TComboBox(this), "Texture_mode");
    QLabel *alphaCaption = caption(QStringLiteral("gl_texturealphamode"), this);
    Texturealphamode = named(new TComboBox(this), "Texturealphamode");
    QLabel *solidCaption = caption(QStringLiteral("gl_texturesolidmode"), this);
    Texturesolidmode = named(new TComboBox(this), "Texturesolidmode");
    auto *textures = new QGridLayout;
    textures->setHorizontalSpacing(7);
    textures->setVerticalSpacing(0);
    for (QLabel *l : {textureCaption, alphaCaption, solidCaption})
        page_kit::atLeast(l, 0, 14);
    for (TComboBox *c : {Texture_mode, Texturealphamode, Texturesolidmode})
        c->setMinimumHeight(22);
    textures->addWidget(textureCaption, 0, 0, 1, 2);
    textures->addWidget(Texture_mode, 1, 0, 1, 2);
    textures->setRowMinimumHeight(2, 2);
    textures->addWidget(alphaCaption, 3, 0);
    textures->addWidget(Texturealphamode, 4, 0);
    textures->addWidget(solidCaption, 3, 1);
    textures->addWidget(Texturesolidmode, 4, 1);
    // Equal stretch gives the alpha and solid lists half the width each, while the texture mode
    // list spans both.
    textures->setColumnStretch(0, 1);
    textures->setColumnStretch(1, 1);

    auto *lower = new QVBoxLayout;
    lower->setSpacing(0);
    lower->addLayout(steppers);
    lower->addSpacing(5);
    lower->addLayout(textures);
    lower->addStretch(1);

    // ---- The page: the switches on the left, the groups on the right, the steppers and
    // lists below the groups beside the short names ----
    auto *groups = new QVBoxLayout;
    groups->setSpacing(0);
    groups->addWidget(Frame_Mipmap);
    groups->addSpacing(2);
    groups->addWidget(Frame_Lightmap);
    groups->addSpacing(10);
    groups->addWidget(frame_particle);
    groups->addSpacing(6);
    groups->addStretch(1);

    auto *page = new QGridLayout(this);
    page->setContentsMargins(5, 0, 5, 0);
    page->setSpacing(0);
    // The upper switches span columns 0 and 1 beside the groups; in row 1 the lower switches keep
    // column 0 and the stepper layout spans columns 1 and 2, reaching under the groups. The 138
    // and 54 pixel minimums set where that lower layout begins.
    page->addLayout(upperSwitches, 0, 0, 1, 2);
    page->addLayout(groups, 0, 2);
    page->addLayout(lowerSwitches, 1, 0);
    page->addLayout(lower, 1, 1, 1, 2);
    page->setColumnMinimumWidth(0, 138);
    page->setColumnMinimumWidth(1, 54);
    page->setColumnStretch(2, 1);
    page->setRowStretch(1, 1);

    namespace pic = corvane::pictures;
    // Each picture draws its frames with the given function from the pictures set.
    mipmap_player_img->setDrawer(pic::mipmap_player);
    mipmap_texture_img->setDrawer(pic::mipmap_texture);
    mipmap_sky_img->setDrawer(pic::mipmap_sky);
    litemap_img->setDrawer(pic::lightmap);

    // What a screen reader says for a control with no caption of its own: the text beside it.
    const std::pair<QWidget *, const char *> names[] = {
        {resolution, "Screen size"},
        {Texture_mode, "gl_texturemode"},
        {Texturealphamode, "gl_texturealphamode"},
        {Texturesolidmode, "gl_texturesolidmode"},
    };
    for (const auto &[widget, name] : names)
        widget->setAccessibleName(QString::fromLatin1(name));
    // A combo box's field is what holds the focus: it says what the box sets too.
    for (TComboBox *combo : {resolution, Texture_mode, Texturealphamode, Texturesolidmode})
        if (QLineEdit *field = combo->lineEdit())
            field->setAccessibleName(combo->accessibleName());
    const std::pair<TUpDown *, const char *> stepperNames[] = {
        {mipmap_pl_updown, "Player mipmap level"},
        {mipmap_texture_updown, "Texture mipmap level"},
        {mipmap_sky_updown, "Sky mipmap level"},
        {gl_particle_att_a, "gl_particle_att_a"},
        {gl_particle_att_b, "gl_particle_att_b"},
        {gl_particle_att_c, "gl_particle_att_c"},
        {gl_particle_max_size, "gl_particle_max_size"},
        {gl_particle_min_size, "gl_particle_min_size"},
        {gl_particle_size, "gl_particle_size"},
        {intensity, "intensity"},
        {gl_modulate, "gl_modulate"},
        {gl_swapinterval, "gl_swapinterval"},
        {Brightness, "vid_gamma"},
    };
    for (const auto &[s, name] : stepperNames)
        s->setName(QString::fromLatin1(name));

    // The lambdas capture this; the steppers and boxes are children of the page or its groups, so
    // they go away with it.
    mipmap_pl_updown->OnClick = [this] { mipmap_pl_updownClick(); };
    mipmap_texture_updown->OnClick = [this] { mipmap_texture_updownClick(); };
    mipmap_sky_updown->OnClick = [this] { mipmap_sky_updownClick(); };
    intensity->OnClick = [this] { intensityClick(); };
    gl_modulate->OnClick = [this] { gl_modulateClick(); };
    gl_swapinterval->OnClick = [this] { gl_swapintervalClick(); };
    Brightness->OnClick = [this] { BrightnessClick(); };
    gl_particle_att_a->OnClick = [this] { gl_particle_att_aClick(); };
    gl_particle_att_b->OnClick = [this] { gl_particle_att_bClick(); };
    gl_particle_att_c->OnClick = [this] { gl_particle_att_cClick(); };
    gl_particle_max_size->OnClick = [this] { gl_particle_max_sizeClick(); };
    gl_particle_min_size->OnClick = [this] { gl_particle_min_sizeClick(); };
    gl_particle_size->OnClick = [this] { gl_particle_sizeClick(); };
    lightmap_mono->OnClick = [this] { lightmap_monoClick(); };
    lightmap_color->OnClick = [this] { lightmap_colorClick(); };
    lightmap_1->OnClick = [this] { lightmap_1Click(); };
    cl_particles->OnClick = [this] { cl_particlesClick(); };
    // activated fires only on a user's choice, not on setItemIndex, so this keeps user picks;
    // set_resolution keeps its own change itself.
    connect(resolution, &QComboBox::activated, this, [this] { keep_resolution(); });

    // The list must be filled before item 3 can be selected as the default; load later replaces
    // that choice.
    fill_resolution();
    resolution->setItemIndex(3);
    fill_texture_modes();

    // The filters let place_overlays follow the two groups whose positions anchor the overlays.
    Frame_Mipmap->installEventFilter(this);
    frame_particle->installEventFilter(this);
    lift();
    place_overlays();
}

bool OpenGLPage::event(QEvent *event)
{
    // The base class runs first so layout and font changes are in effect before the margins and
    // overlays are measured again.
    const bool done = QGroupBox::event(event);
    if (works_margins_out(event))
        lift();
    // Overlay sizes come from font metrics and size hints, which change only with font or style;
    // moves are caught by the event filter.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        place_overlays();
    return done;
}

void OpenGLPage::lift()
{
    // The groups on the right rise beside the page's caption to the legend below its top edge;
    // the switches start below the caption.
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    // The page rises 7 pixels, the same whatever the font.
    raise_contents(this, option, PageRise);
}

bool OpenGLPage::eventFilter(QObject *watched, QEvent *event)
{
    // Only moves and resizes of the two anchor groups matter; the event then goes on to the base
    // filter unchanged.
    if ((watched == Frame_Mipmap || watched == frame_particle)
        && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        place_overlays();
    return QGroupBox::eventFilter(watched, event);
}

void OpenGLPage::place_overlays()
{
    // The box is at least 16 pixels high and centred on the group's top edge: a font 13 pixels
    // high gives max(16, 15) = 16, so it starts 8 pixels above the group.
    const int height = std::max(16, cl_particles->fontMetrics().height() + 2);
    cl_particles->setGeometry(frame_particle->x() + 8, frame_particle->y() - height / 2,
                              cl_particles->sizeHint().width(), height);

    // Right to left from the groups' right edge, eight pixels apart.
    int x = Frame_Mipmap->geometry().right() + 1 - 4;
    for (int i = 2; i >= 0; --i) {
        const QSize size = legend_[i]->sizeHint();
        x -= size.width();
        legend_[i]->setGeometry(x, 0, size.width(), std::min(size.height(), 12));
        x -= 8;
    }
}

void OpenGLPage::fill_texture_modes()
{
    // Each list is cleared first, so calling this again does not repeat items.
    Texture_mode->clear();
    Texture_mode->addItems(list({"GL_NEAREST", "GL_LINEAR", "GL_NEAREST_MIPMAP_NEAREST", "GL_LINEAR_MIPMAP_NEAREST",
                                 "GL_NEAREST_MIPMAP_LINEAR", "GL_LINEAR_MIPMAP_LINEAR"}));
    // The defaults are GL_NEAREST_MIPMAP_NEAREST for the texture mode and "default" for the other
    // two.
    Texture_mode->setItemIndex(2);
    Texturealphamode->clear();
    Texturealphamode->addItems(list({"default", "GL_RGBA", "GL_RGBA2", "GL_RGBA4", "GL_RGBA8", "GL_RGB5_A1"}));
    Texturealphamode->setItemIndex(0);
    Texturesolidmode->clear();
    Texturesolidmode->addItems(list({"default", "GL_RGB", "GL_RGB2", "GL_RGB4", "GL_RGB5", "GL_RGB8", "GL_R3_G3_B2"}));
    Texturesolidmode->setItemIndex(0);
}

void OpenGLPage::load(const corvane::StoredSettings &s)
{
    // The switches and the steppers in table order, each raising its handler; the lightmap's
    // radio buttons by their group's own step, the screen size by its own.
    auto section = [this, &s](corvane::ValueForm form) {
        for (const corvane::SettingKey &k : corvane::settings_keys())
            if (k.section == "OpenGL" && k.form == form && k.key != "resolution")
                if (const QObject *c = control_of(*this, k.key); c && loads_plainly(*c))
                    apply_stored(*this, s, k.key);
    };
    section(corvane::ValueForm::Boolean);
    // Mono wins if both are stored as true; with neither, the third kind is chosen and the lamp
    // picture hidden, as its click handler does.
    if (s.boolean("lightmap_mono")) {
        lightmap_mono->setState(true);
    } else if (s.boolean("lightmap_color")) {
        lightmap_color->setState(true);
        litemap_img->setFrame(4);
    } else {
        lightmap_1->setState(true);
        litemap_img->hide();
    }
    // Integer keys come after the lightmap, and the screen size goes last through set_resolution,
    // which also keeps it.
    section(corvane::ValueForm::Integer);
    set_resolution(s.integer("resolution"), s.text("resolution_size"));
}

void OpenGLPage::animate(std::mt19937 &random)
{
    // One call in five changes the player picture: position 12 is level 1, base 4, so frames 4 to
    // 6.
    if (draw(random, 0, 4) == 1) {
        const int base = 1 + 3 * mipmap_level(mipmap_pl_updown->position());
        mipmap_player_img->setFrame(base + draw(random, 0, 2));
    }
    // With gl_dynamic cleared or the third lightmap kind chosen, the lamp frame stays as it is.
    if (gl_dynamic->isChecked()) {
        if (lightmap_mono->isChecked())
            litemap_img->setFrame(1 + draw(random, 0, 2));
        else if (lightmap_color->isChecked())
            litemap_img->setFrame(4 + draw(random, 0, 2));
    }
}

void OpenGLPage::fill_resolution()
{
    resolution->clear();
    // The original modes go first so their indices match a stored index; added sizes follow.
    std::vector<corvane::ScreenSize> sizes(corvane::original_modes().begin(), corvane::original_modes().end());
    auto add = [&sizes](corvane::ScreenSize size) {
        // Zero or negative sizes and sizes already listed are skipped, so the screen's own size
        // never appears twice.
        if (size.width > 0 && size.height > 0 && std::find(sizes.begin(), sizes.end(), size) == sizes.end())
            sizes.push_back(size);
    };
    // The screen in its own pixels: the game sets the mode, not the desktop's scaled size.
    if (const QScreen *shown = screen()) {
        // size() is in scaled units; a 1280×720 screen at a ratio of 1.5 gives 1920×1080 pixels.
        const QSize pixels = shown->size() * shown->devicePixelRatio();
        add({pixels.width(), pixels.height()});
    }
    for (const corvane::ScreenSize size : corvane::common_wide_sizes())
        add(size);
    for (const corvane::ScreenSize size : sizes)
        resolution->addItem(QString::fromStdString(corvane::size_label(size)),
                            QString::fromStdString(corvane::size_text(size)));
}

std::string OpenGLPage::resolution_size() const
{
    // An original mode needs no size, so it gives an empty string; an added item gives its stored
    // size text; with no item chosen, a typed size that parses is normalised, and anything else
    // falls back to the last kept size.
    const int index = resolution->itemIndex();
    if (index >= 0 && index < OriginalModeCount)
        return {};
    if (index >= 0)
        return local(resolution->itemData(index, SizeRole).toString());
    if (const auto typed = corvane::parse_screen_size(local(resolution->currentText())))
        return corvane::size_text(*typed);
    return local(resolution_kept_size_);
}

void OpenGLPage::set_resolution(int index, const std::string &size)
{
    const std::optional<corvane::ScreenSize> parsed = corvane::parse_screen_size(size);
    // A stored size is used only when the index is not an original mode: a listed size is
    // selected, otherwise the index becomes -1 and the size's label goes into the edit field.
    if ((index < 0 || index >= OriginalModeCount) && parsed) {
        const int listed = resolution->findData(QString::fromStdString(corvane::size_text(*parsed)), SizeRole);
        resolution->setItemIndex(listed);
        if (listed < 0)
            resolution->setEditText(QString::fromStdString(corvane::size_label(*parsed)));
    } else {
        // An index at or past the original count becomes -1, leaving no item chosen.
        resolution->setItemIndex(index < OriginalModeCount ? index : -1);
    }
    // Keeping here lets restore_resolution return to what was loaded.
    keep_resolution();
}

void OpenGLPage::keep_resolution()
{
    resolution_kept_index_ = resolution->itemIndex();
    // A size is kept only when no item is chosen; an index alone identifies a listed item.
    resolution_kept_size_ = resolution_kept_index_ < 0 ? fromLocal(resolution_size()) : QString();
}

void OpenGLPage::restore_resolution()
{
    // The edit text is written back only when the kept index is -1 and the kept size parses.
    const std::optional<corvane::ScreenSize> kept = corvane::parse_screen_size(local(resolution_kept_size_));
    resolution->setItemIndex(resolution_kept_index_);
    if (resolution_kept_index_ < 0 && kept)
        resolution->setEditText(QString::fromStdString(corvane::size_label(*kept)));
}

void OpenGLPage::update_resolution_entries(corvane::Engine engine)
{
    // If the list does not use a standard item model, nothing changes.
    auto *model = qobject_cast<QStandardItemModel *>(resolution->model());
    if (!model)
        return;
    const bool original = engine == corvane::Engine::Original;
    // For the original engine every added size is disabled and given the tooltip; otherwise all
    // are enabled and the tooltip cleared.
    for (int i = OriginalModeCount; i < model->rowCount(); ++i) {
        QStandardItem *item = model->item(i);
        item->setEnabled(!original);
        item->setToolTip(original ? QStringLiteral("Quake II has only the ten modes above.") : QString());
    }
}

void OpenGLPage::intensityClick()
{
    // The four bottom steppers use these same arguments; the particle attenuations use 100, 3 and
    // 2, and the particle sizes show the raw position.
    intensity_txt->setText(readout(intensity->position(), 10, 2, 1));
}

void OpenGLPage::gl_modulateClick()
{
    gl_modulate_txt->setText(readout(gl_modulate->position(), 10, 2, 1));
}

void OpenGLPage::gl_swapintervalClick()
{
    gl_swapinterval_txt->setText(readout(gl_swapinterval->position(), 10, 2, 1));
}

void OpenGLPage::BrightnessClick()
{
    Brightness_txt->setText(readout(Brightness->position(), 10, 2, 1));
}

void OpenGLPage::gl_particle_att_aClick()
{
    gl_particle_att_a_txt->setText(readout(gl_particle_att_a->position(), 100, 3, 2));
}

void OpenGLPage::gl_particle_att_bClick()
{
    gl_particle_att_b_txt->setText(readout(gl_particle_att_b->position(), 100, 3, 2));
}

void OpenGLPage::gl_particle_att_cClick()
{
    gl_particle_att_c_txt->setText(readout(gl_particle_att_c->position(), 100, 3, 2));
}

void OpenGLPage::gl_particle_max_sizeClick()
{
    // The sizes show the raw position as a whole number.
    gl_particle_max_size_txt->setText(QString::number(gl_particle_max_size->position()));
}

void OpenGLPage::gl_particle_min_sizeClick()
{
    gl_particle_min_size_txt->setText(QString::number(gl_particle_min_size->position()));
}

void OpenGLPage::gl_particle_sizeClick()
{
    gl_particle_size_txt->setText(QString::number(gl_particle_size->position()));
}

void OpenGLPage::mipmap_pl_updownClick()
{
    // Only the text changes; the player picture changes in animate.
    mipmap_pl_txt->setText(readout(mipmap_pl_updown->position(), 10, 2, 1));
}

void OpenGLPage::mipmap_texture_updownClick()
{
    // Texture and sky pass on to helpers that set both the readout and the frame.
    change_pict();
}

void OpenGLPage::mipmap_sky_updownClick()
{
    mipmap_sky_change();
}

void OpenGLPage::change_pict()
{
    const int position = mipmap_texture_updown->position();
    mipmap_texture_txt->setText(readout(position, 10, 2, 1));
    // Position 10 is level 1, so frame 2.
    mipmap_texture_img->setFrame(1 + mipmap_level(position));
}

void OpenGLPage::mipmap_sky_change()
{
    const int position = mipmap_sky_updown->position();
    mipmap_sky_txt->setText(readout(position, 10, 2, 1));
    mipmap_sky_img->setFrame(1 + mipmap_level(position));
}

void OpenGLPage::lightmap_monoClick()
{
    // Frames 1 and 4 are the first of the mono and colour sets that animate cycles through.
    litemap_img->setFrame(1);
    litemap_img->show();
}

void OpenGLPage::lightmap_colorClick()
{
    litemap_img->setFrame(4);
    litemap_img->show();
}

void OpenGLPage::lightmap_1Click()
{
    // Hidden, the lamp has no frame to change; animate also leaves it alone with neither mono nor
    // colour checked.
    litemap_img->hide();
}

void OpenGLPage::cl_particlesClick()
{
    const bool on = cl_particles->isChecked();
    // Readouts are recoloured and steppers enabled or disabled together from the one tick, through
    // the page kit helpers.
    colour({gl_particle_att_a_txt, gl_particle_att_b_txt, gl_particle_att_c_txt, gl_particle_max_size_txt,
            gl_particle_min_size_txt, gl_particle_size_txt},
           on);
    enable({gl_particle_att_a, gl_particle_att_b, gl_particle_att_c, gl_particle_max_size, gl_particle_min_size,
            gl_particle_size},
           on);
}

} // namespace corvane::ui
