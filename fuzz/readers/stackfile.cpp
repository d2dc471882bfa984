#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzz/fuzzreader.h"
#include "imaging/imagesource.h"
#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/stack.h"
#include "stack/stackreader.h"
#include "stack/stackslice.h"

void readStackFile(const std::string& path)
{
    Stack stack;
    StackReader reader;
    if (!reader.read(stack, path)) throw std::logic_error("a regular stack file was not opened");
    const int fatal = reader.getNumFatalErrors();
    if (fatal < 0 || fatal > static_cast<int>(reader.getLog().size()))
        throw std::logic_error("more fatal errors than log lines");
    // Everything read must be usable: every slice has an image source, every item
    // sits on a slice of the stack and in its model's list.
    long long vertices = 0;
    for (int i = 0; i < stack.getNumSlices(); ++i) {
        const StackSlice& slice = *stack.getSlice(i);
        const ImageSource& source = slice.getImageSource();
        if (source.getType() < 0 || source.getType() > 2) throw std::logic_error("unknown image source");
        // A mosaic with tiles has rows and columns: its sums can be asked.
        if (source.getType() == 1 && source.isDefined() && (source.getSize1() < 0 || source.getSize2() < 0))
            throw std::logic_error("negative mosaic size");
    }
    // The depths in one pass; a slice's own depth walks back over the slices before
    // it, so only the last one is asked.
    const std::vector<float> depths = stack.getAbsolutePositions();
    if (static_cast<int>(depths.size()) != stack.getNumSlices()) throw std::logic_error("a depth per slice");
    if (!depths.empty()) stack.getLastSlice()->getAbsolutePosition();
    for (int m = 0; m < stack.getNumModels(); ++m) {
        const Model& model = *stack.getModel(m);
        for (int k = 0; k < model.getNumItems(); ++k) {
            const ModelItem& item = *model.getItem(k);
            if (item.getModel() != &model || stack.findSlice(item.getSlice()) < 0)
                throw std::logic_error("item outside its model or stack");
            vertices += item.getSize();
            item.isClockwise();
        }
    }
    if (vertices < 0) throw std::logic_error("negative vertex count");
}

void writeStackFileSeeds(const std::string& folder)
{
    // Files in the writer's form: an empty stack, and one with every kind of block.
    const std::string empty =
        "FileFormatVersion 1.03;\nSTACK \"\";\nLengthUnitScale 0;\nPIXASPECT 1;\nPIXWIDTH 1;\nRELPOSITION 1;\n"
        "LASTSEGMENTEDSLICE \"\";\nLASTREGISTEREDSLICE \"\";\nAnnotation \"\";\nAbsoluteImagesPathPolicy false;\n"
        "InvertZAxis false;\n";
    const std::string full =
        "FileFormatVersion 1.03;\nSTACK \"a__X23__b\";\nLengthUnitScale -6;\nPIXASPECT 2;\nPIXWIDTH 0.5;\n"
        "RELPOSITION 1.5;\nLASTSEGMENTEDSLICE \"m\";\nLASTREGISTEREDSLICE \"\";\n"
        "Annotation \"two__NL__lines__SC__ and__X20__ a __DQ__\";\nAbsoluteImagesPathPolicy false;\n"
        "InvertZAxis true;\n\nSLICE \"m\" 2 2;\nIMAGE 1 1 \"t.tif\";\nSliceSize1 0;\nSliceSize2 0;\nPOSITION 3;\n"
        "ROTATE 12.5;\nSHIFT 3 -4;\nAnnotation \"slice\";\n\nImagesPath \"img/\";\n\nStackSlice \"v\" \"v.vm\" 1;\n"
        "SliceSize1 0;\nSliceSize2 0;\nPIXASPECT 1;\n\nMODEL \"c\";\nBRILLIANCY 32;\nCOLOR 255 0 0;\n"
        "ECORENDERING false;\nFILLEDIN false;\nHIDDEN3D false;\nPOINTSIZE 3;\nPRIMITIVE Polygon;\n"
        "RENDERINGMODE Surface;\nRESAMPLING 100 20;\nTHICKNESS 1;\nTRANSPARENCY 255;\nVERTEXSYMBOL Cube;\n"
        "BeginCap true;\nEndCap false;\n\nMODELITEM \"c\" \"m\";\nCOLOR 0 255 0;\nMODELITEMDATA\n"
        " 0,0 10,0 10,10 0,10 5,5 6,6 7,7\n 8,8;\n\nMODEL \"p\";\nPRIMITIVE Polypoint;\n\n"
        "MODELITEM \"p\" \"v\";\nMODELITEMDATA\n 1,1;\n\nPOSE \"front\";\nPOSEROTATION 12 0 -90;\n"
        "POSESHIFT 10 20;\nPOSEZOOM 100;\nAMBIENTLIGHT 1;\nDIFFUSELIGHT 2;\nSPECULARLIGHT 3;\n";
    std::ofstream(folder + "/writer-empty.sdf", std::ios::binary) << empty;
    std::ofstream(folder + "/writer-blocks.sdf", std::ios::binary) << full;
}
