#pragma once

#include <string>

namespace ombrel {

// Where the pipeline talks to. The program always uses default_pipeline_config();
// tests point the same code at a local service.
struct PipelineConfig {
    std::string service_base_url;  // origin without a trailing slash
    std::string ca_file;           // extra trusted CA bundle (tests); empty: the platform's trust store
};

// The compiled-in service URL and the platform's trust store.
const PipelineConfig& default_pipeline_config();

}  // namespace ombrel
