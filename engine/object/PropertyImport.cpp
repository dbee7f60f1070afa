/*
 * Looks up each JSON key as a property of the type, applies the caller's filter, and lets the
 * property parse its own value in place.
 */
#include "object/PropertyImport.h"

#include "object/Class.h"

bool ImportProperties(const UStruct& Type, void* Container, const nlohmann::json& Values, const FImportContext& Context, FImportError& Error,
    const FPropertyImportOptions& Options, std::vector<const FProperty*>* OutSet)
{
    if (!Values.is_object())
    {
        Error = "expected an object of property names and values";
        return false;
    }
    for (const auto& [Name, Value] : Values.items())
    {
        const FProperty* Property = Type.FindPropertyByName(FName(Name.c_str()));
        // A refused property is reported just like a missing one.
        if (!Property || (Options.Accept && !Options.Accept(*Property)))
        {
            Error = Options.DescribeUnknown ? Options.DescribeUnknown(Name) : "unknown property '" + Name + "' of " + Type.GetName().ToStdString();
            Error.Prepend(Name);
            return false;
        }
        if (!Property->ImportJson(Property->ContainerPtrToValuePtr(Container), Value, Context, Error))
        {
            Error.Message += " (" + std::string(*Property->GetCPPType()) + ")";
            // Added after the nested import has recorded its own steps, so the path reads from the
            // outermost name inwards.
            Error.Prepend(Name);
            return false;
        }
        // After a failure, OutSet still lists the properties already changed.
        if (OutSet)
        {
            OutSet->push_back(Property);
        }
    }
    return true;
}
