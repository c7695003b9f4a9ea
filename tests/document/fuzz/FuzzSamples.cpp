/*
 * Holds three XML texts that give the fuzzers well-formed starting points. The seed tool writes
 * them into the corpora, and the target that reads saved values also loads the profile as its
 * fixed tree. The declared counts agree with the children that follow, so a count has to change
 * along with the elements it describes. The header must be included here: its extern declarations
 * give these const pointers external linkage, which namespace-scope constants otherwise lack.
 * Being initialised from literals, they are ready before any dynamic initialiser runs.
 */
#include "FuzzSamples.h"

namespace fuzzsamples {

// The text starts right after the opening parenthesis because an XML declaration may have nothing
// before it, not even a line break. Counts match at every level: two groups, the first with
// categories of four and six items, and ids restart at 0 under each parent. The Font item nests
// two more items, so readers have to recurse. In the album title the raw string leaves the
// character references to the XML parser, which yields an accented e and a plain ampersand.
const char* const kProfile = R"(<?xml version="1.0" encoding="UTF-8" ?>
<flash_template_parameters_profile display_name="Classic Show" xml_name="slideshow" item_category="0" item_style="3" preview="preview.jpg" folder="classic" swf_file="show.swf" xml_config_file="slides.xml" swf_path_base="template/players" group_all_count="2">
    <fixed_parameters fixed_file_count="1" htt_file="index.htt" html_file="index.html" output_res_folder="res" aux_htt_file="thumbs.htt" aux_htt_path_base="template/pages" aux_html_file="thumbs.html">
        <fixed_file id="0" file_base="template/common/loader.swf"/>
    </fixed_parameters>
    <group id="0" display_name="Settings" xml_name="settings" item_category="0" item_style="3" category_count="2">
        <category id="0" display_name="Movie" xml_name="movie" item_category="0" item_style="3" item_count="4">
            <item id="0" display_name="Width" xml_name="width" item_category="9000" item_style="7" value="640" value_def="640" desc="" min_value="100" max_value="2000"/>
            <item id="1" display_name="Height" xml_name="height" item_category="9001" item_style="7" value="480" value_def="480" desc="" min_value="0" max_value="1000"/>
            <item id="2" display_name="Background" xml_name="bgColor" item_category="9011" item_style="3" value="0x00ff0000" value_def="0x00000000" desc=""/>
            <item id="3" display_name="Thumbnails" xml_name="thumbs" item_category="9009" item_style="7" value="true" value_def="true" desc=""/>
        </category>
        <category id="1" display_name="Look" xml_name="look" item_category="0" item_style="3" item_count="6">
            <item id="0" display_name="Speed" xml_name="speed" item_category="32" item_style="7" value="1.500000" value_def="1.500000" desc=""/>
            <item id="1" display_name="Transition" xml_name="transition" item_category="10" item_style="3" value="fade" value_def="fade" xml_format="%s" value_list_count="2" desc="">
                <value_list id="0" value="fade"/>
                <value_list id="1" value="slide"/>
            </item>
            <item id="2" display_name="Logo" xml_name="logo" item_category="52" item_style="7" value="logo.png" value_def="logo.png" desc="" type_filter="Images|*.png;*.jpg||" path_base="template/classic/images"/>
            <item id="3" display_name="Backdrop" xml_name="backdrop" item_category="70" item_style="7" value="0x000000" value_def="0x000000" desc="" left_button_tips="Pick"/>
            <item id="4" display_name="Music" xml_name="music" item_category="9008" item_style="1" value="" desc=""/>
            <item id="5" display_name="Font" xml_name="font" item_category="10" item_style="7" value="" desc="" subitem_count="2">
                <item id="0" display_name="Face" xml_name="face" item_category="10" item_style="7" value="Arial" value_def="Arial" desc=""/>
                <item id="1" display_name="Size" xml_name="size" item_category="11" item_style="7" value="12" value_def="12" desc="" min_value="6" max_value="72"/>
            </item>
        </category>
    </group>
    <group id="1" display_name="Captions" xml_name="captions" item_category="0" item_style="3" category_count="1">
        <category id="0" display_name="Title" xml_name="title" item_category="0" item_style="3" item_count="1">
            <item id="0" display_name="Album title" xml_name="albumTitle" item_category="9010" item_style="7" value="Caf&#233; &amp; Friends" value_def="Album Title" desc=""/>
        </category>
    </group>
</flash_template_parameters_profile>
)";

// Photo_count and Background_Music_Count match the two photos and one music entry below. The
// embedded profile declares no groups, so the tree under Theme_Data is just its root. The line
// break in the first Description is written as character references, because an XML parser turns a
// literal line break in an attribute into a space. The ampersand in Url has to be escaped for the
// document to stay well formed.
const char* const kProject = R"(<?xml version="1.0" encoding="UTF-8" ?>
<Pictavo_Project version="1.00" Photo_count="2" Flash_Width="800" Flash_Height="600" Flash_Title="Trip" Background_Color="0x563412" Background_Music_Count="1" Frame_Rate="30" duration_transition="3" duration_show="4" Theme_id="9" Decoration_id="4" _blank="2" theme_style="1">
    <Temp_Folder>/tmp/pictavo-temp/</Temp_Folder>
    <Output_Folder Output_SWF="trip.swf" Output_HTML="trip.html">/tmp/pictavo-out/</Output_Folder>
    <Theme_Data xml_file="c.xml" xml_path="template/custom/classic" preset_xml_file="a.xml" preset_xml_path="template/preset/classic">
        <flash_template_parameters_profile display_name="Classic Show" item_category="0" folder="" swf_file="" preview="" xml_config_file="slides.xml" swf_path_base="" group_all_count="0">
        </flash_template_parameters_profile>
    </Theme_Data>
    <Background_Music id="0">/music/one.mp3</Background_Music>
    <Photo_Data id="0" rotate_angle="90" duration_show="5" transition_duration="1" transition_effect="3" Title="Plage" Description="Line one&#13;&#10;two" Url="http://example.com/?a=1&amp;b=2">/photos/beach.jpg</Photo_Data>
    <Photo_Data id="1" rotate_angle="0" duration_show="5" transition_duration="1" transition_effect="0" Title="B" Description="" Url="">/photos/b.png</Photo_Data>
</Pictavo_Project>
)";

// Entries 0 and 2 agree in index and path with the three photos that the edits target sets up. The
// last one has index 5, past the end of that list, but a path that its first two photos share, and
// it has no crop attributes. So the seed already covers a plain match, an index that does not fit
// and absent values.
const char* const kPhotoEdits = R"(<?xml version="1.0" encoding="UTF-8" ?>
<PhotoEdits version="1">
    <Photo index="0" path="/photos/a.jpg" cropLeft="0.1" cropTop="0.2" cropRight="0.9" cropBottom="0.8" brightness="10" contrast="-20"/>
    <Photo index="2" path="/photos/b.jpg" cropLeft="0" cropTop="0" cropRight="1" cropBottom="1" brightness="-100" contrast="100"/>
    <Photo index="5" path="/photos/a.jpg" brightness="3"/>
</PhotoEdits>
)";

}  // namespace fuzzsamples
